// SPDX-License-Identifier: MIT
// The ad manager over a real JVM whose support library does not match the game's calls (no AppTryQuitShow,
// ToastShow with other argument types, pop-ups that throw inside Java): the quit request logs the error and
// ends the app through the Java Quit object; the other errors reach the facade's caller.
#include <gtest/gtest.h>

#include "sdk/java/jvm.hpp"
#include "tests/ads/ads_test_support.hpp"

namespace {

using namespace ads_test;

class JvmSupportErrors : public AdsFixture {
  protected:
    void SetUp() override {
        if (!sdk::java::jvm::available())
            GTEST_SKIP() << "no JDK when this was built: the JVM backend is off";
#ifdef MOBGATES_BROKEN_JAR
        // The broken library goes in front of the real one, so its Support is the one found.
        if (!sdk::java::jvm::set_options({.classpath = {MOBGATES_BROKEN_JAR}, .assets_dir = {}}))
            GTEST_SKIP()
                << "the JVM already runs with another class path; run this test in a process of its own";
#endif
        AdsFixture::SetUp();
        sdk::java::set_backend(sdk::java::Backend::Jvm);
    }
    void TearDown() override {
        if (!sdk::java::jvm::available() || IsSkipped()) return;
        AdsFixture::TearDown();
        sdk::java::set_backend(sdk::java::Backend::Model);
    }
};

TEST_F(JvmSupportErrors, AMissingQuitDialogEndsTheAppAndOtherErrorsReachTheCaller) {
    start();
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(sdk::java::NativeUi::supports_created(), 0) << "the broken library does not count itself";
    EXPECT_EQ(QiroSDKOnlyAdmob::Platforms::GetBannerHeight(), 300) << "what matches still works";

    // Arguments of the wrong types for the Java method: the error goes to the caller.
    try {
        facade->ToastShow(0, "saved");
        ADD_FAILURE() << "no error";
    } catch (const sdk::java::JavaException& e) {
        EXPECT_STREQ(
            e.what(),
            "java.lang.NoSuchMethodError: no method com.qiroplugin.support.Support.ToastShow(int, String)");
    }
    // An exception inside the Java method: the same, with the Java text.
    struct Asker {
        int answers = 0;
        void On(std::string, int32_t) { ++answers; }
    } asker;
    using QiroPlugin::Platforms::OnPopupsShow;
    try {
        facade->PopupsShow(OnPopupsShow::bind<&Asker::On>(&asker), "", "t", "m", "ok");
        ADD_FAILURE() << "no error";
    } catch (const sdk::java::JavaException& e) {
        EXPECT_STREQ(e.what(), "java.lang.IllegalStateException: the activity has no window");
    }
    EXPECT_FALSE(engine::App::quit_requested());

    // The missing quit dialog: logged, then the app ends through "com.qiroplugin.support.Quit".
    facade->AppTryQuit();
    EXPECT_TRUE(log.contains(
        "java.lang.NoSuchMethodError: no method com.qiroplugin.support.Support.AppTryQuitShow(int)"));
    EXPECT_TRUE(engine::App::quit_requested());
    EXPECT_EQ(sdk::java::NativeUi::quits_created(), 1) << "the real Quit, counted from Java";
    run(0.1);
    EXPECT_EQ(asker.answers, 0);
}

}  // namespace
