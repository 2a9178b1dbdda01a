/*
 * Checks that a Context holds the state of the engine's services, so that several runs can live in
 * one process without touching each other. Small states that log their making and end show the
 * order of both. Other tests follow which context is current across nested scopes and threads. The
 * last one runs two whole runtimes in turn, frame by frame, and expects each to trace the same
 * lines as when it ran alone.
 */
#include "engine/core/context.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/prefs.hpp"
#include "engine/app/runtime.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/trace.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/fresh_context.hpp"
#include "tests/support/test_dir.hpp"

namespace engine {
namespace {

// States that note when they are made and destroyed; B's constructor asks for A.
std::vector<std::string>* g_events = nullptr;
// The value lets a test tell a kept state from one made anew, which starts at 0.
struct StateA {
    StateA() { g_events->push_back("+A"); }
    ~StateA() { g_events->push_back("-A"); }
    int value = 0;
};
struct StateB {
    StateB() {
        // Makes A while B is still being made, so A is finished first and "+A" comes before "+B".
        Context::current().get<StateA>();
        g_events->push_back("+B");
    }
    ~StateB() { g_events->push_back("-B"); }
};
struct StateC {
    StateC() { g_events->push_back("+C"); }
    ~StateC() { g_events->push_back("-C"); }
};

TEST(Context, StatesAreMadeOnFirstUseAndGoNewestFirstAfterWhatTheyUsed) {
    std::vector<std::string> events;
    g_events = &events;
    {
        Context c;
        c.get<StateC>();
        c.get<StateB>();
        c.get<StateB>();  // made once
        EXPECT_EQ(events, (std::vector<std::string>{"+C", "+A", "+B"}));
        // Forgets the making, so that only the destructors' notes are compared after the block.
        events.clear();
    }
    // The making ended in the order C, A, B, and the end runs backwards. B goes before the A it
    // used, so its destructor could still use A.
    EXPECT_EQ(events, (std::vector<std::string>{"-B", "-A", "-C"}));
    g_events = nullptr;
}

TEST(Context, EachContextHasItsOwnStateAndAClearedOneStartsAgain) {
    std::vector<std::string> events;
    g_events = &events;
    {
        // Both contexts end with this block, while the list that the destructors of their states
        // write to is still there.
        Context a, b;
        a.get<StateA>().value = 7;
        EXPECT_EQ(b.get<StateA>().value, 0);
        EXPECT_EQ(a.get<StateA>().value, 7);
        a.clear();
        // clear() destroyed the state that held 7, and this get makes a new one.
        EXPECT_EQ(a.get<StateA>().value, 0);
    }
    g_events = nullptr;
}

TEST(Context, UseNestsAndOnlyItsThreadOrTheThreadsWithoutOneSeeIt) {
    Context& before = Context::current();
    Context outer, inner, worker;
    {
        Context::Use use_outer(outer);
        EXPECT_EQ(&Context::current(), &outer);
        {
            Context::Use use_inner(inner);
            EXPECT_EQ(&Context::current(), &inner);
            // A thread with no context of its own runs in the one the process last started to use; a worker
            // told its own keeps it.
            Context* seen_plain = nullptr;
            Context* seen_worker = nullptr;
            // Joined in the same statement, so the pointer is written before it is read and the
            // thread ends while inner is in use.
            std::thread([&] { seen_plain = &Context::current(); }).join();
            std::thread([&] {
                Context::UseOnThisThread use(worker);
                seen_worker = &Context::current();
            }).join();
            EXPECT_EQ(seen_plain, &inner);
            EXPECT_EQ(seen_worker, &worker);
        }
        EXPECT_EQ(&Context::current(), &outer);
        {
            Context::UseOnThisThread use(worker);
            EXPECT_EQ(&Context::current(), &worker);
            Context* seen = nullptr;
            std::thread([&] { seen = &Context::current(); }).join();
            // UseOnThisThread changes only the thread that holds it. A plain thread still gets
            // outer, which became the process's context again when inner's scope ended.
            EXPECT_EQ(seen, &outer);
        }
    }
    EXPECT_EQ(&Context::current(), &before);
}

TEST(Context, ServicesKeepTheirStatePerContext) {
    test_support::FreshContext a;
    Screen::set_size(480, 960);
    Secrets::add("hunter2");
    AppPause::pause("test");
    {
        test_support::FreshContext b;
        // The new context starts at its own width, not at the 480 set in a.
        EXPECT_EQ(Screen::width(), 720);
        EXPECT_EQ(Secrets::redact("pw hunter2"), "pw hunter2");
        EXPECT_FALSE(AppPause::paused());
        EXPECT_FALSE(Trace::enabled());
    }
    // The end of b makes a current again with its state as it was left.
    EXPECT_EQ(Screen::width(), 480);
    EXPECT_EQ(Secrets::redact("pw hunter2"), "pw [redacted]");
    EXPECT_TRUE(AppPause::paused());
}

// ---- Two runs side by side ---------------------------------------------------------------------------

// Uses a service of every kind each frame, and traces what it sees.
class Wanderer : public Component {
  public:
    void on_start() override {
        Log::info("wanderer on a " + std::to_string(Screen::width()) + " wide screen");
        start_routine("steps", steps());
    }
    // A member, not static: clang 14 under the function and coverage sanitizers cannot emit a static
    // member coroutine ("cannot represent a difference across sections").
    Routine steps() {
        // Has no end of its own: it traces a step every quarter second of game time for as long as
        // the object lives.
        for (int i = 0;; ++i) {
            Trace::emit("step", {{"i", i}});
            co_await seconds(0.25f);
        }
    }
    void on_frame() override {
        const uint64_t f = Time::frame();
        const int draw = Random::range(0, 1000);
        // The sum carries each draw into all later frames, so a single number or setting taken
        // from the other run would change every "wander" line after it.
        Prefs::set_int("sum", Prefs::get_int("sum") + draw);
        Trace::emit("wander", {{"draw", draw},
                               {"sum", Prefs::get_int("sum")},
                               {"down", Input::get_pointer_down()},
                               {"camera", Camera::main() != nullptr}});
        // Three ways to run something later, each with its own queue. f is captured by value
        // because the calls run after on_frame has returned.
        if (f % 7 == 0) {
            MainThread::post([f] { Trace::emit("posted", {{"from", f}}); });
            RunClock::post_at(Time::run_time() + 0.1, [f] { Trace::emit("run_clock", {{"from", f}}); });
            invoke("later", 0.05f, [f] { Trace::emit("invoked", {{"from", f}}); });
        }
        if (f == 20) AppPause::pause("wanderer");
        // The resume has to sit on the run clock. Game time stands still during the pause, so a
        // call put off with invoke would not come due.
        if (f == 20) RunClock::post_at(Time::run_time() + 0.2, [] { AppPause::resume(); });
        if (f % 11 == 0) object().set_active(true);
    }
};

struct Capture : TraceSink {
    std::vector<std::string> lines;
    // The view is copied, as the text behind it need not outlive the call.
    void write_line(std::string_view line) override { lines.emplace_back(line); }
};

// One run: a runtime with its scene, in the context current when it is made.
struct SideRun {
    // Declared before the runtime, so it is destroyed after it and can still take lines written
    // while the runtime shuts down.
    Capture trace;
    std::unique_ptr<Runtime> runtime;
    int frames = 0;

    SideRun(const std::filesystem::path& assets, uint64_t seed, int width, int height) {
        // Set before the runtime is made, so that lines from its start are caught too. It goes to
        // the context current at this moment.
        Trace::set_sink(&trace);
        Log::set_console(false);
        RuntimeConfig cfg;
        cfg.assets_dir = assets;
        cfg.screen_width = width;
        cfg.screen_height = height;
        cfg.seed = seed;
        cfg.seeded = true;
        runtime = std::make_unique<Runtime>(cfg);
        Scene& scene = runtime->scene();
        scene.create_object("Camera")->add_component<Camera>();
        scene.create_object("Wanderer")->add_component<Wanderer>();
    }
    void frame() {
        ++frames;
        InputState in;
        // Frames 13, 26 and so on up to 78 get a press, six in a run of 90.
        in.pointer_down = in.pointer_held = frames % 13 == 0;
        runtime->frame(1.0f / 60, in, false);
    }
};

TEST(Context, TwoRunsSideBySideTraceAsTwoRunsApart) {
    test_support::TestDir assets;
    constexpr int frames = 90;
    auto alone = [&](uint64_t seed, int w, int h) {
        test_support::FreshContext c;
        SideRun r(assets.path(), seed, w, h);
        for (int i = 0; i < frames; ++i) r.frame();
        // A copy, because r and its trace end with this call.
        std::vector<std::string> lines = r.trace.lines;
        return lines;
    };
    const std::vector<std::string> a_alone = alone(3, 720, 1280), b_alone = alone(4, 480, 960);
    // Guards against two nearly empty traces that would match without proving anything.
    ASSERT_GT(a_alone.size(), 100u);
    // The two runs must differ, or lines that went to the wrong one could pass unseen.
    ASSERT_NE(a_alone, b_alone);

    // Declared before the runs, so the contexts outlive them.
    Context ca, cb;
    std::optional<SideRun> a, b;
    {
        Context::Use use(ca);
        a.emplace(assets.path(), 3, 720, 1280);
    }
    {
        Context::Use use(cb);
        b.emplace(assets.path(), 4, 480, 960);
    }
    // One frame each in turn; each runtime runs its frame in its own context, whichever is current.
    for (int i = 0; i < frames; ++i) {
        a->frame();
        b->frame();
    }
    EXPECT_EQ(a->trace.lines, a_alone);
    EXPECT_EQ(b->trace.lines, b_alone);
    {
        // Each run is destroyed with its own context current, as it was made, so its shutdown does
        // not reach into the other's state.
        Context::Use use(ca);
        a.reset();
    }
    Context::Use use(cb);
    b.reset();
}

}  // namespace
}  // namespace engine
