/*
 * Checks the dummy and iOS clients, which answer requests without any native side. The fixture
 * gives the QPlatform facade a FakeClient and binds the methods of `calls` as its callbacks. The
 * tests then build the real clients on the stack and call them directly. Whatever such a client
 * hands to the facade's callbacks shows up in `calls`, and a request that reached the facade's own
 * client would show up in `forwarded`.
 */
#include <gtest/gtest.h>

#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/AdUnitsiOS.hpp"
#include "ads/plugin/main/Notifiers.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "ads/plugin/platforms/dummy/ClientDummy.hpp"
#include "ads/plugin/platforms/ios/ClientiOS.hpp"
#include "engine/core/scene.hpp"
#include "tests/ads/plugin/capture.hpp"
#include "tests/ads/plugin/fake_client.hpp"

namespace QiroPlugin::Platforms::iOS {
// The native entry points, as native code would call them.
struct ClientiOSNative {
    static void GetInstance() { ClientiOS::Native_OnGetInstance(); }
    static void Rewarded() { ClientiOS::Native_OnRewarded(true, "k", "v"); }
    static void Popups(int32_t c) { ClientiOS::Native_OnPopupsShow(c); }
    static void Quit(int32_t a) { ClientiOS::Native_OnAppTryQuit(a); }
};
}  // namespace QiroPlugin::Platforms::iOS

using namespace QiroPlugin;
using Platforms::QPlatform;
using Platforms::Dummy::ClientDummy;
using Platforms::iOS::ClientiOS;
using Platforms::iOS::ClientiOSNative;

namespace {

// Target of the bound callbacks. The vectors keep each value in order, so a test can check both
// what arrived and how often. `Popup` drops the popup's name and keeps the code.
struct Calls {
    int ready = 0;
    std::vector<int> quit;
    std::vector<int> popups;
    void Ready() { ++ready; }
    void Quit(int32_t a) { quit.push_back(a); }
    void Popup(std::string, int32_t c) { popups.push_back(c); }
};

class NoNativeClientsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.make_current();
        QPlatform::reset();
        // Callbacks of a caller, so that anything handed on to the facade shows up here.
        QPlatform::SetPlatformClient(std::make_unique<plugin_test::FakeClient>(&forwarded));
        // The client is already set at this point. The first test expects `forwarded` to be empty
        // at its end, so this call must not send a request to that client.
        QPlatform::getInstance()->InitPlatform(Platforms::OnGetInstance::bind<&Calls::Ready>(&calls),
                                               Platforms::OnAppTryQuit::bind<&Calls::Quit>(&calls), "acc",
                                               "tok", "pkg", false, false);
    }
    // Runs while the members still exist. The fake client points at `forwarded` and the callbacks
    // at `calls`, so the facade has to let go of them before the fixture is destroyed.
    void TearDown() override { QPlatform::reset(); }

    engine::Scene scene;
    plugin_test::LogCapture log;
    std::vector<std::string> forwarded;
    Calls calls;
};

}  // namespace

TEST_F(NoNativeClientsTest, AnswersOfTheNoOpAndIosClients) {
    ClientDummy dummy("acc", "tok", "pkg", true, true);
    ClientiOS ios("acc", "tok", "pkg", true, true);
    EXPECT_FLOAT_EQ(dummy.BannerGetHeight(), 0.089f);
    EXPECT_EQ(ios.BannerGetHeight(), 0.0f);
    // The two classes differ here: constructing a ClientiOS stores it in the static pointer,
    // constructing a ClientDummy leaves the pointer null.
    EXPECT_EQ(ClientDummy::mc_qiroSdk, nullptr);
    EXPECT_EQ(ClientiOS::mc_qiroSdk, &ios);

    // The casts give both list elements one type, which the braced list needs for deduction.
    for (Platforms::IPlatformClient* client :
         {static_cast<Platforms::IPlatformClient*>(&dummy), static_cast<Platforms::IPlatformClient*>(&ios)}) {
        log.clear();
        client->OnAppTryQuit(-1);
        client->OnAppTryQuit(7);
        EXPECT_EQ(log.lines,
                  (std::vector<std::pair<engine::LogLevel, std::string>>{
                      {engine::LogLevel::error, ">> >> >> -1"}, {engine::LogLevel::error, ">> >> >> 7"}}));
        // A quit answer ends as an error line in the log and is not passed to the caller's
        // callback.
        EXPECT_TRUE(calls.quit.empty());

        client->OnGetInstance();
        // The requests go nowhere and answer nothing.
        client->ScenarioInit();
        client->Start();
        client->PopupsShow("t", "m", "y", "n", "l");
        client->RewardShow(false, "k", "v");
        client->AppTryQuit(0);
        client->AppQuit();
    }
    // One OnGetInstance from each of the two clients. This callback does go through the facade to
    // the caller, unlike the quit answers.
    EXPECT_EQ(calls.ready, 2);
    EXPECT_TRUE(calls.quit.empty());
    EXPECT_TRUE(forwarded.empty());
}

TEST_F(NoNativeClientsTest, EachClientFindsItsOwnPlatformsAdUnitData) {
    // Both components sit on one object, so a client that took the first ad unit data it found
    // would fail for one of the two.
    auto* both = scene.create_object("both");
    auto* android = both->add_component<Main::AdUnitsAndroid>();
    auto* ios = both->add_component<Main::AdUnitsiOS>();
    auto* none = scene.create_object("none");

    ClientDummy dummy("", "", "", false, false);
    ClientiOS iosClient("", "", "", false, false);
    EXPECT_EQ(dummy.GetAdUnitData(both), android);
    EXPECT_EQ(iosClient.GetAdUnitData(both), ios);
    EXPECT_EQ(dummy.GetAdUnitData(none), nullptr);
    EXPECT_EQ(iosClient.GetAdUnitData(none), nullptr);
}

TEST_F(NoNativeClientsTest, PopupAnswersReachThePendingCallback) {
    Calls popupCaller;
    auto popup = Platforms::OnPopupsShow::bind<&Calls::Popup>(&popupCaller);

    ClientDummy dummy("", "", "", false, false);
    // This request goes to the fake client, which only records it. The dummy then answers, and the
    // facade matches that answer to its pending callback whichever client it came from.
    QPlatform::getInstance()->PopupsShow(popup, "p", "t", "m", "y");
    dummy.OnPopupsShow(0);
    EXPECT_EQ(popupCaller.popups, std::vector<int>{0});

    ClientiOS ios("", "", "", false, false);
    // Asked again because the first answer used up the pending callback.
    QPlatform::getInstance()->PopupsShow(popup, "p", "t", "m", "y");
    ClientiOSNative::Popups(-99);
    EXPECT_EQ(popupCaller.popups, (std::vector<int>{0, -99}));
}

TEST_F(NoNativeClientsTest, IosEntryPointsWorkOnTheLastClientAndNeedOne) {
    ClientiOSNative::GetInstance();  // no client yet: nothing happens
    EXPECT_EQ(calls.ready, 0);
    {
        ClientiOS first("", "", "", false, false);
        ClientiOS last("", "", "", false, false);
        // With two clients alive the static pointer holds the one built last.
        EXPECT_EQ(ClientiOS::mc_qiroSdk, &last);
        ClientiOSNative::GetInstance();
        ClientiOSNative::Rewarded();
        ClientiOSNative::Quit(1);
        EXPECT_EQ(calls.ready, 1);
        EXPECT_TRUE(log.has(engine::LogLevel::error, ">> >> >> 1"));
        EXPECT_TRUE(calls.quit.empty());
    }
    // `last` is destroyed before `first`, and after both the pointer must be null so that a late
    // native call finds no client.
    EXPECT_EQ(ClientiOS::mc_qiroSdk, nullptr);
}

TEST_F(NoNativeClientsTest, NotifierConnectionsDoNothingVisible) {
    auto* reward = scene.create_object("_QNotifier")->add_component<Main::NotifierReward>();
    ClientDummy::ClientNotifier(reward, Support::Enums::EAdUnitType::_REWARD);
    ClientiOS ios("", "", "", false, false);
    ios.ConnectNotifier(reward, Support::Enums::EAdUnitType::_REWARD);
    // Stops the test here if nothing was connected, since the next line dereferences the pointer.
    ASSERT_NE(reward->GetClientNotifier(), nullptr);
    reward->GetClientNotifier()->OnClosed(3, 0);
    EXPECT_TRUE(log.lines.empty());
}
