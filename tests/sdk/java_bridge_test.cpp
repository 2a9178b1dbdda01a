/*
 * Exercises the Java bridge against classes defined in C++, so no JVM is needed. Classes are
 * registered by name with their signatures; calls then look up a member by name and argument
 * types, run the C++ code behind it and leave an event in the trace. Calls in the other direction
 * go through a proxy: any thread may post them, but they wait in a queue until a frame delivers
 * them on the main thread. The later tests use the same path for the support dialogs, whose
 * answers also arrive with the next frame.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/app/app.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/support_library.hpp"
#include "tests/sdk/sdk_test_support.hpp"

namespace {

using namespace sdk::java;

// A host-side class with one method of each kind of argument and result.
class Counter : public Instance {
  public:
    explicit Counter(int32_t start) : n(start) {}
    int32_t Add(int32_t d) { return n += d; }
    float Scale(float f) { return static_cast<float>(n) * f; }
    void Name(std::string s, bool loud) { last = loud ? s + "!" : s; }
    std::string Last() { return last; }
    int32_t n;
    std::string last;
};

// Keeps each call as text, such as "OnAnswer(207)", and next to it whether it ran on the main
// thread. The empty value it returns stands for void.
class Recorder : public Proxy {
  public:
    Recorder() : Proxy("test.IListener") {}
    Value invoke(const std::string& method, const Args& args) override {
        calls.push_back(method + "(" + std::to_string(args.at(0).as_int()) + ")");
        on_main.push_back(engine::MainThread::is_main_thread());
        return {};
    }
    std::vector<std::string> calls;
    std::vector<bool> on_main;
};

class JavaBridgeTest : public sdk_test::SdkFixture {
  protected:
    // The base fixture is set up first and the test classes are defined on top of it. Instance
    // methods take their signature from the member pointer, while static members have to spell
    // theirs out.
    void SetUp() override {
        SdkFixture::SetUp();
        Classes::define("test.Counter")
            .constructor_of<Counter, int32_t>()
            .method_of<&Counter::Add>("Add")
            .method_of<&Counter::Scale>("Scale")
            .method_of<&Counter::Name>("Name")
            .method_of<&Counter::Last>("Last")
            .static_method("Twice", {Type::Int}, Type::Int,
                           [](const Args& a) { return Value(a[0].as_int() * 2); })
            .static_field("MAX", Type::Int, [] { return Value(int32_t{99}); });
        Classes::define_interface("test.IListener").interface_method("OnAnswer", {Type::Int});
    }
};

TEST_F(JavaBridgeTest, CallsCarryEachArgumentTypeAndResult) {
    // The counter starts at 40, so adding 2 gives 42, and scaling that by 0.5 gives 21. The calls
    // share one object and depend on this order.
    auto c = Object::create("test.Counter", {int32_t{40}});
    EXPECT_EQ(c->call("Add", {int32_t{2}}).as_int(), 42);
    EXPECT_FLOAT_EQ(c->call("Scale", {0.5f}).as_float(), 21.0f);
    EXPECT_TRUE(c->call("Name", {"hi", true}).is_void());
    EXPECT_EQ(c->call("Last").as_string(), "hi!");
    EXPECT_EQ(call_static("test.Counter", "Twice", {int32_t{4}}).as_int(), 8);
    EXPECT_EQ(get_static("test.Counter", "MAX").as_int(), 99);
    // Reaches the C++ object behind the reference directly. This is not a bridge call and leaves
    // no event, hence seven events below and not eight.
    EXPECT_EQ(c->instance_as<Counter>()->n, 42);

    auto calls = trace.of_kind("java");
    // The order is the constructor, the four instance calls, the static call and the field. So
    // index 3 is `Name`, 5 is `Twice` and 6 is `MAX`.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0]["op"], "new");
    EXPECT_EQ(calls[0]["class"], "test.Counter");
    EXPECT_EQ(calls[3]["op"], "call");
    EXPECT_EQ(calls[3]["method"], "Name");
    EXPECT_EQ(calls[3]["args"],
              nlohmann::json::parse(R"([{"type":"String","value":"hi"},{"type":"boolean","value":true}])"));
    EXPECT_EQ(calls[5]["op"], "static");
    EXPECT_EQ(calls[6]["op"], "field");
    EXPECT_EQ(calls[6]["method"], "MAX");
}

TEST_F(JavaBridgeTest, MissingClassesMembersAndWrongArgumentsRaiseTheBridgesException) {
    auto c = Object::create("test.Counter", {int32_t{1}});
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Each case is wrapped in a function so that the throw happens inside the check below and one
    // failure does not hide the others.
    std::vector<Case> cases = {
        {"missing class", [] { Object::create("test.Nothing"); }},
        {"no such constructor", [] { Object::create("test.Counter", {"1"}); }},
        {"missing method", [&] { c->call("Sub", {int32_t{1}}); }},
        {"too few arguments", [&] { c->call("Add"); }},
        {"too many arguments",
         [&] {
             c->call("Add", {int32_t{1}, int32_t{2}});
         }},
        {"float for int", [&] { c->call("Add", {1.0f}); }},
        {"bool for string",
         [&] {
             c->call("Name", {true, true});
         }},
        {"missing static method", [] { call_static("test.Counter", "Thrice", {int32_t{1}}); }},
        {"missing field", [] { get_static("test.Counter", "MIN"); }},
        {"interface instantiated", [] { Object::create("test.IListener"); }},
        {"proxy of a class",
         [] {
             // Constructing the proxy is enough to raise the exception, because "test.Counter" was
             // defined as a class and not as an interface.
             struct P : Proxy {
                 P() : Proxy("test.Counter") {}
                 Value invoke(const std::string&, const Args&) override { return {}; }
             } p;
         }},
        {"wrong result type read", [&] { c->call("Add", {int32_t{1}}).as_string(); }},
    };
    // In the last case the call itself succeeds; it is reading its int result as a string that
    // throws.
    for (auto& k : cases) EXPECT_THROW(k.call(), JavaException) << k.what;
}

TEST_F(JavaBridgeTest, OverloadsAreChosenByTheirArguments) {
    auto activity = get_static(player_class, "currentActivity").as_object();
    EXPECT_EQ(activity, get_static(player_class, "currentActivity").as_object()) << "one activity a run";
    // It implements "test.IListener", so no constructor of the support class accepts it even
    // though the argument count is right.
    Recorder wrong;  // not an IOnSupport
    EXPECT_THROW(Object::create(support_class, {activity, wrong.object()}), JavaException);

    struct Listener : Proxy {
        Listener() : Proxy(support_interface) {}
        Value invoke(const std::string&, const Args&) override { return {}; }
    } listener;
    auto support = Object::create(support_class, {activity, listener.object()});
    // The first two texts are not buttons and the rest are, so 3, 4 and 5 texts give 1, 2 and 3
    // buttons. With five, the last button is "t4".
    for (int n : {3, 4, 5}) {
        Args texts;
        for (int i = 0; i < n; ++i) texts.emplace_back("t" + std::to_string(i));
        support->call("PopupsShow", texts);
        ASSERT_TRUE(NativeUi::popup());
        EXPECT_EQ(NativeUi::popup()->buttons.size(), static_cast<size_t>(n - 2));
        EXPECT_EQ(NativeUi::popup()->buttons.back(), "t" + std::to_string(n - 1));
    }
    // Two texts are one too few and six one too many for any overload.
    EXPECT_THROW(support->call("PopupsShow", {"a", "b"}), JavaException);
    EXPECT_THROW(support->call("PopupsShow", {"a", "b", "c", "d", "e", "f"}), JavaException);
}

TEST_F(JavaBridgeTest, JavaCallsIntoAProxyArriveOnTheMainThreadInOrder) {
    Recorder r;
    std::vector<std::thread> java;
    std::atomic<int> ready{0};
    for (int t = 0; t < 4; ++t)
        java.emplace_back([&, t] {
            // Every thread waits here until all four have started, so their posts really overlap
            // instead of running one thread after another.
            ready++;
            while (ready < 4) {
            }
            // The number carries both the thread and the position: call 7 of thread 2 sends 207.
            // With 50 calls a thread, the position never reaches the hundreds.
            for (int i = 0; i < 50; ++i) Proxy::post(r.object(), "OnAnswer", {int32_t{t * 100 + i}});
        });
    for (auto& t : java) t.join();
    EXPECT_TRUE(r.calls.empty()) << "nothing runs before the frame loop takes it";
    frame();
    // Four threads with 50 calls each; a single frame has to deliver them all.
    ASSERT_EQ(r.calls.size(), 200u);
    for (bool m : r.on_main) EXPECT_TRUE(m);
    // Each Java thread's calls keep their order.
    for (int t = 0; t < 4; ++t) {
        // Starts below 0, because the first call of thread 0 sends 0.
        int last = -1;
        for (auto& c : r.calls) {
            // Parsing starts after the bracket and stops at the closing one, so "OnAnswer(207)"
            // gives 207, and dividing by 100 gives thread 2. Calls of other threads may lie in
            // between, so only numbers of the same thread are compared.
            int v = std::stoi(c.substr(c.find('(') + 1));
            if (v / 100 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
        }
    }
    EXPECT_EQ(trace.of_kind("java").size(), 200u);
    EXPECT_EQ(trace.of_kind("java")[0]["op"], "proxy-call");

    // A bad call is refused on the Java side's own thread; a call for a proxy that is gone is dropped.
    EXPECT_THROW(Proxy::post(r.object(), "OnAnswer", {"1"}), JavaException);
    // `OnOther` was never declared on the interface, so it fails when posted and not later in the
    // frame.
    EXPECT_THROW(Proxy::post(r.object(), "OnOther", {int32_t{1}}), JavaException);
    // Outlives the proxy below, as a reference held by Java would. The call is queued while the
    // proxy still exists, and the frame then finds it gone.
    ObjectRef face;
    {
        Recorder gone;
        face = gone.object();
        Proxy::post(face, "OnAnswer", {int32_t{1}});
    }
    frame();
    EXPECT_EQ(r.calls.size(), 200u);
}

TEST_F(JavaBridgeTest, SupportDialogsAnswerThroughTheListenerOnce) {
    struct Listener : Proxy {
        Listener() : Proxy(support_interface) {}
        Value invoke(const std::string& m, const Args& a) override {
            got.push_back(m + "=" + std::to_string(a.at(0).as_int()));
            return {};
        }
        std::vector<std::string> got;
    } listener;
    auto activity = get_static(player_class, "currentActivity").as_object();
    auto support = Object::create(support_class, {activity, listener.object()});
    // Without an open dialog there is nothing to answer, so no call is queued for the listener
    // either.
    EXPECT_FALSE(NativeUi::answer_quit(1)) << "no dialog on screen";

    support->call("AppTryQuitShow", {int32_t{2}});  // German
    ASSERT_TRUE(NativeUi::quit_dialog());
    EXPECT_EQ(NativeUi::quit_dialog()->exit, "Beenden");
    EXPECT_TRUE(NativeUi::answer_quit(answer::exit));
    EXPECT_FALSE(NativeUi::quit_dialog());
    // The first answer closed the dialog. This second try must not queue another call, which the
    // list of exactly two answers below confirms.
    EXPECT_FALSE(NativeUi::answer_quit(answer::exit)) << "answered once";
    support->call("PopupsShow", {"t", "m", "yes", "no", "later"});
    EXPECT_TRUE(NativeUi::answer_popup(popup_code(1)));
    // Both answers have been given but are still queued; the listener hears of them in the next
    // frame, in the order they were given.
    EXPECT_TRUE(listener.got.empty());
    frame();
    EXPECT_EQ(listener.got, (std::vector<std::string>{"OnAppTryQuit=1", "OnPopupsShow=-99"}));

    support->call("ToastShow", {int32_t{0}, "hello"});
    EXPECT_EQ(NativeUi::toasts(now()).size(), 1u);
    // The clock is passed in, so the test looks 2.5 seconds ahead without waiting.
    EXPECT_TRUE(NativeUi::toasts(now() + 2.5).empty());
    Object::create(quit_class);
    // Creating the object is all it takes to be counted; no method is called on it.
    EXPECT_EQ(NativeUi::quits_created(), 1);
}

TEST(QuitTexts, FollowTheSystemLanguageElseEnglish) {
    struct Case {
        engine::SystemLanguage lang;
        const char* stay;
        const char* exit;
    };
    for (auto c : {Case{engine::SystemLanguage::English, "Continue", "Exit"},
                   Case{engine::SystemLanguage::French, "Continuer", "Quitter"},
                   Case{engine::SystemLanguage::German, "Weiter", "Beenden"},
                   Case{engine::SystemLanguage::Spanish, "Continuar", "Salir"},
                   Case{engine::SystemLanguage::Russian, "Продолжить", "Выйти"},
                   Case{engine::SystemLanguage::Unknown, "Continue", "Exit"}}) {
        // The language crosses as a plain number, just as the dialog call above receives it.
        auto d = quit_texts(static_cast<int32_t>(c.lang));
        EXPECT_EQ(d.stay, c.stay);
        EXPECT_EQ(d.exit, c.exit);
    }
    // A number that belongs to no language falls back to English, as `Unknown` does.
    EXPECT_EQ(quit_texts(-7).exit, "Exit");
}

}  // namespace
