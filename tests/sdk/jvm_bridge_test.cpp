// SPDX-License-Identifier: MIT
// The bridge over a real JVM: values and results by JNI signature, Java's failures as JavaException,
// proxies called from many Java threads at once, and references that do not pile up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "engine/core/main_thread.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/jvm.hpp"
#include "tests/sdk/sdk_test_support.hpp"

namespace {

using sdk::java::Args;
using sdk::java::JavaException;
using sdk::java::Object;
using sdk::java::ObjectRef;
using sdk::java::Value;

constexpr const char* echo = "com.mobgates.test.Echo";

class JvmBridge : public sdk_test::SdkFixture {
  protected:
    void SetUp() override {
        if (!sdk::java::jvm::available())
            GTEST_SKIP() << "no JDK when this was built: the JVM backend is off";
#ifdef MOBGATES_TEST_JAR
        sdk::java::jvm::set_options({.classpath = {MOBGATES_TEST_JAR}, .assets_dir = {}});
#endif
        SdkFixture::SetUp();
        sdk::java::set_backend(sdk::java::Backend::Jvm);
    }
    void TearDown() override {
        sdk::java::set_backend(sdk::java::Backend::Model);
        if (sdk::java::jvm::available()) SdkFixture::TearDown();
    }
    // Frames until `done` or a generous number of them (the Java threads run on a loaded machine).
    template <class F>
    void frames_until(F done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            frame();
            if (i > 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(JvmBridge, ValuesCrossBothWaysWithTheirJavaTypes) {
    ObjectRef e = Object::create(echo, {"first"});
    EXPECT_EQ(e->class_name(), echo);
    EXPECT_EQ(e->call("name").as_string(), "first");
    EXPECT_EQ(e->call("twice", {int32_t{21}}).as_int(), 42);
    EXPECT_FLOAT_EQ(e->call("half", {3.0f}).as_float(), 1.5f);
    EXPECT_FALSE(e->call("not", {true}).as_bool());
    // Outside ASCII, and outside the basic plane (a surrogate pair in Java).
    EXPECT_EQ(e->call("join", {"Möchtest", "выйти 😀"}).as_string(), "Möchtest|выйти 😀");
    EXPECT_EQ(sdk::java::get_static(echo, "greeting").as_string(), "héllo, мир, 😀");
    EXPECT_EQ(sdk::java::get_static(echo, "calls").as_int(), 7);
    EXPECT_EQ(sdk::java::call_static(echo, "add", {int32_t{2}, int32_t{3}}).as_int(), 5);
}

// Bytes that are not well-formed UTF-8 cross as U+FFFD, one for each, and come back as well-formed UTF-8: a
// code point past U+10FFFF, an overlong form and an encoded surrogate never become Java surrogates.
TEST_F(JvmBridge, MalformedUtf8CrossesAsReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string sent, back;
    };
    const Case cases[] = {
        {"\xF7\xBF\xBF\xBF", r + r + r + r},       // past U+10FFFF
        {"\xC0\xAF", r + r},                       // an overlong '/'
        {"\xED\xA0\x80", r + r + r},               // a surrogate written as UTF-8
        {"ok\xE2\x82", "ok" + r + r},              // cut short
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF itself is fine
        {"\xF4\x90\x80\x80", r + r + r + r},       // U+110000, just past it
    };
    ObjectRef e = Object::create(echo, {"u"});
    for (const Case& c : cases) EXPECT_EQ(e->call("join", {c.sent, ""}).as_string(), c.back + "|");
    // Half a surrogate pair from Java has no UTF-8 either.
    EXPECT_EQ(
        sdk::java::call_static(echo, "units", {int32_t{'a'}, int32_t{0xD800}, int32_t{'b'}}).as_string(),
        "a" + r + "b");
    EXPECT_EQ(
        sdk::java::call_static(echo, "units", {int32_t{'a'}, int32_t{0xDC00}, int32_t{'b'}}).as_string(),
        "a" + r + "b");
}

TEST_F(JvmBridge, ConstructorsAndObjectsAreChosenByTheArgumentTypes) {
    EXPECT_EQ(Object::create(echo, {int32_t{1}, 2.5f, true})->call("name").as_string(), "1/2.5/true");
    ObjectRef a = Object::create(echo, {"a"});
    ObjectRef b = Object::create(echo, {"b"});
    EXPECT_EQ(a->call("kind", {b}).as_string(), "Echo b") << "by the object's own class";
    EXPECT_EQ(a->call("anything", {b}).as_string(), echo) << "as java.lang.Object";
    EXPECT_EQ(a->call("anything", {nullptr}).as_string(), "null");
    ObjectRef same = a->call("self").as_object();
    ASSERT_TRUE(same);
    EXPECT_EQ(same->call("name").as_string(), "a");
}

TEST_F(JvmBridge, JavaFailuresBecomeTheBridgesErrorWithTheJavaText) {
    ObjectRef e = Object::create(echo, {"e"});
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string text;
    };
    const Case cases[] = {
        {"missing class", [] { Object::create("com.mobgates.test.Nothing"); },
         "java.lang.ClassNotFoundException: com.mobgates.test.Nothing"},
        {"missing method", [&] { e->call("absent"); },
         "java.lang.NoSuchMethodError: no method " + std::string(echo) + ".absent()"},
        {"wrong argument type", [&] { e->call("twice", {"21"}); },
         "java.lang.NoSuchMethodError: no method " + std::string(echo) + ".twice(String)"},
        {"wrong argument count", [&] { e->call("join", {"a"}); },
         "java.lang.NoSuchMethodError: no method " + std::string(echo) + ".join(String)"},
        {"no such constructor", [] { Object::create(echo, {true}); },
         "java.lang.NoSuchMethodError: no constructor " + std::string(echo) + "(boolean)"},
        {"instance method called as static", [] { sdk::java::call_static(echo, "twice", {int32_t{1}}); },
         "java.lang.NoSuchMethodError: no static method " + std::string(echo) + ".twice(int)"},
        {"missing field", [] { sdk::java::get_static(echo, "nothing"); },
         "java.lang.NoSuchFieldError: no static field " + std::string(echo) + ".nothing"},
        {"exception inside the method", [&] { e->call("fail", {"broken on purpose"}); },
         "java.lang.IllegalStateException: broken on purpose"},
        {"exception inside a constructor",
         [] {
             Object::create("com.qiroplugin.support.Support", {nullptr, nullptr});
         },
         "java.lang.NullPointerException: activity"},
        {"a result that does not cross", [&] { e->call("tooWide"); },
         "java.lang.UnsupportedOperationException: " + std::string(echo) +
             ".tooWide returns J, which does not cross the bridge"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const JavaException& x) {
            EXPECT_EQ(x.what(), c.text) << c.what;
        }
    }
    // The JVM is still usable after each of them.
    EXPECT_EQ(e->call("twice", {int32_t{4}}).as_int(), 8);
}

struct Listener : sdk::java::Proxy {
    Listener() : Proxy("com.mobgates.test.IListener") {}
    Value invoke(const std::string& method, const Args& a) override {
        if (!engine::MainThread::is_main_thread()) off_main++;
        EXPECT_EQ(method, "OnAnswer");
        int thread = a.at(0).as_int(), n = a.at(1).as_int();
        EXPECT_EQ(a.at(2).as_string(), "t" + std::to_string(thread));
        if (n != next[thread]) out_of_order++;
        next[thread] = n + 1;
        calls++;
        return {};
    }
    std::map<int, int> next;
    int calls = 0, off_main = 0, out_of_order = 0;
};

TEST_F(JvmBridge, CallsFromManyJavaThreadsAtOnceReachTheProxyOnTheMainThreadOnly) {
    Listener l;
    constexpr int threads = 8, each = 250;
    // The Java threads run while the frame loop runs here: the calls queue up and arrive frame by frame.
    sdk::java::call_static("com.mobgates.test.Storm", "fire", {l.object(), int32_t{threads}, int32_t{each}});
    frames_until([&] { return l.calls == threads * each; });
    frame();
    EXPECT_EQ(l.calls, threads * each);
    EXPECT_EQ(l.off_main, 0);
    EXPECT_EQ(l.out_of_order, 0) << "each Java thread's calls keep their order";
    EXPECT_EQ(trace.of_kind("java").size(), static_cast<std::size_t>(threads * each + 1));
}

TEST_F(JvmBridge, ACallForAProxyThatIsGoneIsDropped) {
    auto l = std::make_unique<Listener>();
    ObjectRef face = l->object();
    l.reset();  // the C++ proxy goes; Java still holds the object
    sdk::java::call_static("com.mobgates.test.Storm", "once", {face});
    frame();
    frame();
    face.reset();
    EXPECT_EQ(sdk::java::jvm::stats().proxies, 0);
}

TEST_F(JvmBridge, ReferencesAreReleasedWithTheirLastUser) {
    // Warm up: the class look-ups are kept for the run.
    {
        ObjectRef e = Object::create(echo, {"w"});
        e->call("kind", {e});
        Listener l;
        sdk::java::call_static("com.mobgates.test.Storm", "fire", {l.object(), int32_t{1}, int32_t{1}});
        frames_until([&] { return l.calls == 1; });
    }
    auto before = sdk::java::jvm::stats();
    for (int i = 0; i < 2000; ++i) {
        ObjectRef e = Object::create(echo, {"n" + std::to_string(i)});
        ObjectRef self = e->call("self").as_object();
        e->call("kind", {self});
        (void)sdk::java::get_static(echo, "greeting");
        Listener l;
        sdk::java::call_static("com.mobgates.test.Storm", "once", {l.object()});
        frame();
    }
    frame();
    auto after = sdk::java::jvm::stats();
    EXPECT_EQ(after.global_refs, before.global_refs);
    EXPECT_EQ(after.proxies, 0);
    EXPECT_LT(after.peak_global_refs, before.global_refs + 20) << "nothing piles up inside a loop";
}

}  // namespace
