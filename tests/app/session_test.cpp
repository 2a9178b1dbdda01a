// SPDX-License-Identifier: MIT
// A run driven as a front end drives it: the platform's events, a frame at a time, then the wind-down.
#include "app/session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command.hpp"
#include "engine/app/app.hpp"
#include "engine/app/extensions.hpp"
#include "engine/input/input.hpp"
#include "tests/support/test_dir.hpp"

namespace {

const std::string tiny = std::string(MOBGATES_SOURCE_DIR) + "/tests/cli/fixtures/tiny.json";

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mobgates::register_game_parts();
        saved_ = engine::extensions();
    }
    void TearDown() override { engine::extensions() = saved_; }

    mobgates::Flags flags_for(bool headless) const {
        mobgates::Flags f;
        f.options.headless = headless;
        f.options.scene = tiny;
        f.options.assets_dir = std::string(MOBGATES_SOURCE_DIR) + "/assets";
        f.options.data_dir = data_ / "data";
        return f;
    }

    engine::Extensions saved_;
    test_support::TestDir data_;
};

TEST_F(SessionTest, PlatformEventsReachTheNextFrameAndTheRunEndsAtItsLimit) {
    mobgates::Flags f = flags_for(false);
    f.options.frames = 4;
    mobgates::Session s;
    ASSERT_EQ(s.init(f), 0);
    using K = engine::InputEvent::Kind;
    // A tap inside one frame is seen as its press in one frame and its release in the next.
    s.event({K::pointer_down, {10, 20}});
    s.event({K::pointer_up, {10, 20}});
    s.event({K::back, {}});
    ASSERT_TRUE(s.iterate(1.0f / 60));
    EXPECT_TRUE(engine::Input::get_pointer_down());
    EXPECT_TRUE(engine::Input::get_key_down(engine::KeyCode::escape));
    EXPECT_EQ(engine::Input::pointer_position(), (engine::Vec2{10, 20}));
    ASSERT_TRUE(s.iterate(1.0f / 60));
    EXPECT_TRUE(engine::Input::get_pointer_up());
    EXPECT_FALSE(engine::Input::get_key_down(engine::KeyCode::escape));
    EXPECT_TRUE(s.iterate(1.0f / 60));
    EXPECT_TRUE(s.iterate(1.0f / 60));
    EXPECT_FALSE(s.iterate(1.0f / 60)) << "--frames 4";
    EXPECT_EQ(s.frames(), 4u);
    EXPECT_EQ(s.quit(0), 0);
}

struct AwayCase {
    const char* name;
    const char* script;
    int platform_from,
        platform_to;         // steps of 0.1 s on the script's clock; -1: the platform never sends it away
    int away_from, away_to;  // the steps after which the app is away
    bool back_seen;          // a Back timed at 1.4 s arrives
};

void PrintTo(const AwayCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionAway : public SessionTest, public ::testing::WithParamInterface<AwayCase> {};

// The script's "app pause" and the platform's (a minimised window, a Java launcher) are two reasons to be
// away: either one coming back leaves the app away while the other holds, and the input timed while away is
// dropped.
TEST_P(SessionAway, EachReasonIsUndoneOnlyByItself) {
    const AwayCase& c = GetParam();
    const std::filesystem::path script = data_ / "away.txt";
    { std::ofstream(script) << c.script << "1.1 key back\n1.4 key back\n"; }
    mobgates::Flags f = flags_for(true);
    f.options.frames = 100;
    f.options.input = script;
    mobgates::Session s;
    ASSERT_EQ(s.init(f), 0);
    bool back_at_1_1 = false, back_later = false;
    for (int step = 0; step < 25; ++step) {
        if (step == c.platform_from) s.suspend(true);
        if (step == c.platform_to) s.suspend(false);
        ASSERT_TRUE(s.iterate(0.1f)) << "step " << step;
        EXPECT_EQ(s.suspended(), step >= c.away_from && step < c.away_to) << "step " << step;
        if (!s.suspended() && engine::Input::get_key_down(engine::KeyCode::escape)) {
            if (step < 14)
                back_at_1_1 = true;
            else
                back_later = true;
        }
    }
    EXPECT_FALSE(back_at_1_1) << "the Back at 1.1 s came while the app was away";
    EXPECT_EQ(back_later, c.back_seen);
    s.quit(0);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionAway,
                         ::testing::Values(AwayCase{"minimised_inside_the_scripts_pause",
                                                    "0.5 app pause\n1.5 app resume\n", 8, 10, 5, 15, false},
                                           AwayCase{"minimised_past_the_scripts_resume",
                                                    "0.5 app pause\n1.0 app resume\n", 7, 13, 5, 13, true},
                                           AwayCase{"minimised_alone", "", 10, 13, 10, 13, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, AHookThatRefusesTheRunStopsItAndWhatStartedIsWoundDown) {
    auto& ext = engine::extensions();
    std::vector<std::string> calls;
    ext.before_load = {[&](const engine::RunSetup&) -> std::string {
                           calls.push_back("first");
                           return {};
                       },
                       [&](const engine::RunSetup& run) -> std::string {
                           calls.push_back("second");
                           EXPECT_TRUE(run.ads_sim.is_object());
                           return "--ads-sim: not today";
                       },
                       [&](const engine::RunSetup&) -> std::string {
                           calls.push_back("third");
                           return {};
                       }};
    ext.after_run = {[&] { calls.push_back("after"); }};
    mobgates::Session s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(s.init(flags_for(true)), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "mobgates: --ads-sim: not today\n");
    EXPECT_FALSE(s.iterate(1.0f / 60)) << "no frame runs after a failed start";
    EXPECT_EQ(s.quit(2), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "after"}));
}

}  // namespace
