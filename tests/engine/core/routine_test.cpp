/*
 * Runs coroutine routines and delayed calls on a component and checks in which frame each step
 * happens. A routine's first step runs inside start_routine; later ones run in the routine pass of
 * scene.update. Runner notes every step as text with "@" and the frame number, so comparing one
 * vector checks order and timing together. The other tests cover stopping, exceptions,
 * deactivation and destruction while work is still waiting.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/scene.hpp"
#include "tests/engine/engine_test_support.hpp"

namespace engine {
namespace {

struct Runner : Component {
    std::vector<std::string> steps;
    // The tag is taken by value because the coroutine outlives the call that made it; a reference
    // could dangle after the first suspension. It also suspends after its last step, so ticks(3)
    // started in frame 0 notes frames 0, 1 and 2 and ends in frame 3.
    Routine ticks(std::string tag, int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back(tag + std::to_string(i) + "@" + std::to_string(scene().clock().frame));
            co_await next_frame();
        }
    }
    Routine wait(float s) {
        steps.push_back("begin@" + std::to_string(scene().clock().frame));
        co_await seconds(s);
        steps.push_back("end@" + std::to_string(scene().clock().frame));
    }
    Routine self_stop() {
        steps.push_back("a");
        co_await next_frame();
        stop_routine("self");
        steps.push_back("after stop");  // runs until the next suspension
        co_await next_frame();
        steps.push_back("never");
    }
    Routine failing() {
        // Suspends first, so the exception comes out of the routine pass and not out of
        // start_routine.
        co_await next_frame();
        throw std::runtime_error("step failed");
    }
    // Waits that are due at once still give one step a frame.
    Routine zero_waits(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back("z" + std::to_string(i) + "@" + std::to_string(scene().clock().frame));
            co_await seconds(0);
        }
    }
    Routine stop_then_throw() {
        co_await next_frame();
        stop_routine("quitter");
        throw std::runtime_error("after its own stop");
    }
    // A zero argument skips its wait altogether, since even seconds(0) would cost a frame. Here
    // frames is the awaitable, not the fixture's helper of that name.
    Routine waits(std::string tag, uint64_t n_frames, float secs) {
        steps.push_back(tag + "begin@" + std::to_string(scene().clock().frame));
        if (n_frames) co_await frames(n_frames);
        if (secs > 0) co_await seconds(secs);
        steps.push_back(tag + "end@" + std::to_string(scene().clock().frame));
    }
    Routine starter() {
        co_await next_frame();
        start_routine("child", ticks("c", 3));
        co_await next_frame();
    }
};

// Starts a routine from on_frame: the routine's first step runs inside the start, so the routine pass of
// the same frame must not step it again.
struct FrameStarter : Component {
    Runner* runner = nullptr;
    bool done = false;
    void on_frame() override {
        // on_frame comes round every frame, but the routines are to be started once.
        if (done) return;
        done = true;
        runner->start_routine("late", runner->ticks("l", 3));
        runner->start_routine("zero", runner->zero_waits(3));
    }
};

// Members are built in this order and each needs the ones before it: the object comes from the
// scene, the runner from the object. The log capture comes first and goes last, so it also covers
// the scene's teardown.
class RoutineTest : public ::testing::Test {
  protected:
    testing::LogCapture log;
    Scene scene;
    SceneObject* obj = scene.create_object("Obj");
    Runner* r = obj->add_component<Runner>();
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.update(1.0f / 60.0f);
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOncePerFrame) {
    r->start_routine("t", r->ticks("t", 3));
    EXPECT_EQ(r->steps, (std::vector<std::string>{"t0@0"}));
    frames(3);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"t0@0", "t1@1", "t2@2"}));
    EXPECT_FALSE(r->routine_running("t"));
    // The third update resumed the routine after its last step and let it finish, so nothing is
    // left in the scene.
    EXPECT_EQ(scene.routine_count(), 0u);
}

TEST_F(RoutineTest, SecondsCountGameTime) {
    frames(1);
    r->start_routine("w", r->wait(0.5f));  // from frame 1, t = 0: due in the first frame with t >= 0.5
    frames(31);
    // Frame f begins at (f - 1) / 60 s, so 0.5 s is reached in frame 31.
    EXPECT_EQ(r->steps, (std::vector<std::string>{"begin@1", "end@31"}));
}

// Waits resume in the first frame they are due: frames(n) n frames on, seconds(s) in the first frame whose
// game time reaches the target, also when the frame times (floats summed in a double) fall just short of it.
TEST_F(RoutineTest, WaitsWakeInTheFrameTheyAreDue) {
    struct Case {
        const char* what;
        uint64_t n_frames;
        float secs, dt;
        int begin, end;  // frames
    };
    // In the third case frame 4 begins at three times 0.1f, about 0.3000000045, while 0.3f is
    // about 0.3000000119. An exact comparison would wake one frame late, in frame 5.
    for (const Case& c : {Case{"frames(1)", 1, 0, 1.0f / 60, 1, 2}, Case{"frames(3)", 3, 0, 1.0f / 60, 1, 4},
                          Case{"0.1 s steps reach 0.3 s", 0, 0.3f, 0.1f, 1, 4},
                          Case{"0.1 s at 1/60 s", 0, 0.1f, 1.0f / 60, 1, 7}}) {
        SCOPED_TRACE(c.what);
        // Each case has its own scene, so that its clock starts at zero and runs with one step
        // length.
        Scene sc;
        Runner* w = sc.create_object("W")->add_component<Runner>();
        sc.update(c.dt);  // frame 1, t = 0
        w->start_routine("w", w->waits("", c.n_frames, c.secs));
        // Goes two frames past the expected end, so a late wake-up is recorded with its frame and
        // not just missing.
        for (int f = 2; f <= c.end + 2; ++f) sc.update(c.dt);
        EXPECT_EQ(w->steps, (std::vector<std::string>{"begin@" + std::to_string(c.begin),
                                                      "end@" + std::to_string(c.end)}));
    }
}

TEST_F(RoutineTest, StartedFromOnFrameStepsOnceInThatFrame) {
    auto* starter = scene.create_object("Starter")->add_component<FrameStarter>();
    starter->runner = r;
    frames(3);
    // A second step in the starting frame would show as l1@1 or z1@1.
    EXPECT_EQ(r->steps, (std::vector<std::string>{"l0@1", "z0@1", "l1@2", "z1@2", "l2@3", "z2@3"}));
}

TEST_F(RoutineTest, StopByNameEndsEveryInstance) {
    r->start_routine("t", r->ticks("a", 5));
    r->start_routine("t", r->ticks("b", 5));
    r->start_routine("u", r->ticks("u", 5));
    frames(1);
    r->stop_routine("t");
    EXPECT_FALSE(r->routine_running("t"));
    EXPECT_TRUE(r->routine_running("u"));
    r->steps.clear();
    frames(1);
    // u had noted steps 0 and 1 before the clearing; a or b would appear here if either instance
    // of t had survived.
    EXPECT_EQ(r->steps, (std::vector<std::string>{"u2@2"}));
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextSuspension) {
    r->start_routine("self", r->self_stop());
    frames(3);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"a", "after stop"}));
    EXPECT_EQ(scene.routine_count(), 0u);
}

// Stopped first, it is no longer running: what it throws afterwards is not a fault of a running routine.
TEST_F(RoutineTest, ARoutineThatStopsItselfAndThenThrowsIsNotAFault) {
    r->start_routine("quitter", r->stop_then_throw());
    frames(2);
    EXPECT_FALSE(log.contains(LogLevel::error, "after its own stop"));
    EXPECT_FALSE(r->routine_running("quitter"));
    EXPECT_EQ(scene.routine_count(), 0u);
}

TEST_F(RoutineTest, FaultInAStepIsLoggedAndEndsOnlyThatRoutine) {
    r->start_routine("bad", r->failing());
    r->start_routine("good", r->ticks("g", 3));
    frames(2);
    EXPECT_TRUE(log.contains(LogLevel::error, "on 'Obj': step failed"));
    EXPECT_FALSE(r->routine_running("bad"));
    // The good routine noted g0, g1 and g2, so it was stepped even in the frame in which the other
    // one threw.
    EXPECT_EQ(r->steps.size(), 3u);
}

TEST_F(RoutineTest, StartedDuringTheRoutinePassWaitsForTheNextFrame) {
    r->start_routine("s", r->starter());
    frames(1);  // the starter's step starts the child: its first step runs at once, not again this frame
    EXPECT_EQ(r->steps, (std::vector<std::string>{"c0@1"}));
    frames(1);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"c0@1", "c1@2"}));
}

TEST_F(RoutineTest, DeactivationStopsRoutines) {
    r->start_routine("t", r->ticks("t", 5));
    obj->set_active(false);
    EXPECT_EQ(scene.routine_count(), 0u);
    // Activating the object again must not bring the stopped routine back: its first step remains
    // the only one.
    obj->set_active(true);
    frames(2);
    EXPECT_EQ(r->steps, (std::vector<std::string>{"t0@0"}));
}

TEST_F(RoutineTest, DelayedCallsRunWhenDueAndCanBeCancelled) {
    std::vector<uint64_t> ran;
    r->invoke("a", 0.05f, [&] { ran.push_back(scene.clock().frame); });
    // 100 is a frame number this test never reaches, so a run of the cancelled call could not be
    // mistaken for the other.
    r->invoke("b", 0.05f, [&] { ran.push_back(100); });
    r->cancel_invoke("b");
    EXPECT_TRUE(r->is_invoking("a"));
    frames(5);
    // t = 0.05 at the start of frame 4
    EXPECT_EQ(ran, (std::vector<uint64_t>{4}));
    EXPECT_FALSE(r->is_invoking("a"));
}

TEST_F(RoutineTest, RefusedOnAnInactiveObjectAndEndedWithItsObject) {
    obj->set_active(false);
    r->start_routine("t", r->ticks("t", 5));
    // Calling ticks only makes the coroutine; its body begins inside start_routine. A refused
    // start therefore leaves no step at all.
    EXPECT_TRUE(r->steps.empty());
    EXPECT_TRUE(log.contains(LogLevel::warning, "Routine 't' not started: 'Obj' is inactive"));
    obj->set_active(true);

    auto* other = scene.create_object("Other")->add_component<Runner>();
    other->start_routine("t", other->ticks("o", 5));
    // Due in the very next frame, so it would run in the updates below if destroying the object
    // did not drop it.
    other->invoke("later", 0.0f, [] { FAIL() << "a destroyed object's call ran"; });
    scene.destroy_object(&other->object());
    EXPECT_EQ(scene.routine_count(), 0u);
    frames(2);
}

TEST_F(RoutineTest, FaultInADelayedCallIsLogged) {
    r->invoke("Boom", 0.0f, [] { throw std::runtime_error("late failure"); });
    bool after = false;
    // Due at the same time as the call that throws, and must still run in that frame.
    r->invoke("After", 0.0f, [&] { after = true; });
    frames(1);
    EXPECT_TRUE(log.contains(LogLevel::error, "invoke Boom"));
    EXPECT_TRUE(log.contains(LogLevel::error, "on 'Obj': late failure"));
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace engine
