/*
 * Drives a scene by hand in steps of a quarter second and checks what an app pause holds back.
 * Game time, routines, delayed calls and posted work stop, while the run clock and any GUI marked
 * to show over a pause go on. Events given to AppPause::deliver during a pause wait in a queue and
 * reach the game in order on a later frame. Most callbacks note themselves in one shared list,
 * whose order the tests compare.
 */
#include "engine/core/app_pause.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/trace.hpp"
#include "tests/engine/engine_test_support.hpp"
#include "tests/support/fresh_context.hpp"

namespace engine {
namespace {

// Shared by all tests here, so SetUp empties it.
std::vector<std::string> g_seen;

// A bit of everything the frame loop runs: on_frame, a routine waiting on game time, a delayed call, GUI.
struct Busy : Component {
    explicit Busy(bool over_pause) {
        wants_gui = true;
        gui_while_paused = over_pause;
    }
    int frames = 0, guis = 0;
    void on_frame() override { ++frames; }
    void on_gui() override { ++guis; }
    // Half a second of game time is two frames of 0.25, so a tick comes at most every second
    // frame.
    Routine ticker() {
        for (;;) {
            co_await seconds(0.5f);
            g_seen.push_back("tick");
        }
    }
};

struct Lines : TraceSink {
    std::vector<nlohmann::json> lines;
    void write_line(std::string_view l) override { lines.push_back(nlohmann::json::parse(l)); }
};

class AppPauseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_seen.clear();
        scene.make_current();
        MainThread::claim_current_thread();
    }
    // The sink is a local of the test that set it, so Trace must not keep its pointer into the
    // next test.
    void TearDown() override { Trace::set_sink(nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene.update(0.25f);
            scene.gui_pass();
        }
    }
    test_support::FreshContext context;  // first: what follows lives in it
    testing::LogCapture log;
    Scene scene;
};

TEST_F(AppPauseTest, TheFrameLoopStandsStillAndOnlyWhatCoversTheAppGoesOn) {
    auto* game = scene.create_object("game")->add_component<Busy>(false);
    auto* overlay = scene.create_object("overlay")->add_component<Busy>(true);
    frames(1);
    game->start_routine("ticker", game->ticker());
    game->invoke("later", 1.0f, [] { g_seen.push_back("invoke"); });
    frames(1);  // game time 0.25 at the start of the next frame

    AppPause::pause("test");
    MainThread::post([] { g_seen.push_back("posted"); });
    RunClock::post_at(scene.clock().run_time + 0.6, [] { g_seen.push_back("run clock"); });
    const double t = scene.clock().time;
    // Counts taken before the paused frames, so that the checks below see only what those frames
    // added.
    const int game_frames = game->frames, game_guis = game->guis, overlay_guis = overlay->guis;
    frames(8);  // two seconds of run time
    EXPECT_EQ(g_seen, std::vector<std::string>{"run clock"})
        << "routines, delayed calls and posted work wait";
    EXPECT_DOUBLE_EQ(scene.clock().time, t + 0.25) << "the frame that paused still counts, no later one";
    EXPECT_DOUBLE_EQ(Time::delta(), 0.0);
    // The eight frames add 2.0 seconds to the run clock and 0.25 to game time, which leaves 1.75
    // between them.
    EXPECT_DOUBLE_EQ(scene.clock().run_time - scene.clock().time, 7 * 0.25);
    EXPECT_EQ(game->frames, game_frames);
    EXPECT_EQ(game->guis, game_guis);
    EXPECT_EQ(overlay->guis, overlay_guis + 8);

    AppPause::resume();
    frames(4);  // one second of game time: what waited runs, on game time
    ASSERT_GE(g_seen.size(), 4u);
    // Entry 0 is the run clock's call from the pause, so posted work is the first thing to run
    // after it.
    EXPECT_EQ(g_seen[1], "posted");
    EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), "tick"), 2);
    EXPECT_EQ(g_seen.back(), "invoke");
}

TEST_F(AppPauseTest, EventsRaisedWhilePausedReachTheGameInOrderOnceItRuns) {
    // With no pause and nothing waiting, the call runs inside deliver, before any frame.
    AppPause::deliver([] { g_seen.push_back("at once"); });
    EXPECT_EQ(g_seen, std::vector<std::string>{"at once"});
    AppPause::pause("a");
    AppPause::pause("b");  // pauses nest
    AppPause::deliver([] { g_seen.push_back("1"); });
    // Two pauses less one resume leaves one, so the app is still paused.
    AppPause::resume();
    EXPECT_TRUE(AppPause::paused());
    AppPause::deliver([] { g_seen.push_back("2"); });
    frames(1);
    // Still just "at once": a frame run under the remaining pause hands out nothing.
    EXPECT_EQ(g_seen.size(), 1u);
    AppPause::resume();
    // If the count went below zero here, the next pause would only bring it back to zero and hold
    // nothing.
    AppPause::resume();  // one too many changes nothing
    EXPECT_FALSE(AppPause::paused());
    // Resumed, but the waiting ones come first: a new event queues behind them.
    AppPause::deliver([] { g_seen.push_back("3"); });
    // Nothing runs inside deliver while others wait, or "3" would overtake "1" and "2".
    EXPECT_EQ(g_seen.size(), 1u);
    // An event that pauses again holds the rest back until that pause ends too.
    AppPause::deliver([] {
        g_seen.push_back("4 pauses");
        AppPause::pause("again");
    });
    AppPause::deliver([] { g_seen.push_back("5"); });
    // One frame hands out the four waiting events up to the one that pauses. "5" stays queued
    // behind that pause.
    frames(1);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"at once", "1", "2", "3", "4 pauses"}));
    AppPause::resume();
    frames(1);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"at once", "1", "2", "3", "4 pauses", "5"}));
}

TEST_F(AppPauseTest, TheTraceShowsThePauseAndTheRunClockOnceTheyDiffer) {
    Lines lines;
    Trace::set_sink(&lines);
    frames(1);
    Trace::log("info", "before");
    AppPause::pause("interstitial");
    frames(2);
    Trace::log("info", "during");
    AppPause::resume();
    // One line each for the first log, the pause, the second log and the resume. The frames
    // themselves trace nothing.
    ASSERT_EQ(lines.lines.size(), 4u);
    EXPECT_FALSE(lines.lines[0].contains("run_t")) << "the same clock: nothing added";
    EXPECT_EQ(lines.lines[1]["kind"], "pause");
    EXPECT_EQ(lines.lines[1]["paused"], true);
    EXPECT_EQ(lines.lines[1]["reason"], "interstitial");
    EXPECT_DOUBLE_EQ(lines.lines[2]["t"].get<double>(), 0.25);
    // The first frame stands at 0. Of the two frames after the pause both move the run clock, to
    // 0.5, but only the first moves game time, to 0.25.
    EXPECT_DOUBLE_EQ(lines.lines[2]["run_t"].get<double>(), 0.5);
    EXPECT_EQ(lines.lines[3]["paused"], false);
}

}  // namespace
}  // namespace engine
