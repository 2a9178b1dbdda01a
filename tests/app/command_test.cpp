#include "app/command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/extensions.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input_source.hpp"
#include "tests/support/test_dir.hpp"

namespace fs = std::filesystem;

namespace {

// The data folder of the test that runs now: each has its own.
fs::path data_dir;

int run(std::vector<std::string> args) {
    std::vector<std::string> all = {"mobgates", "--data-dir", data_dir.string(), "--assets",
                                    std::string(MOBGATES_SOURCE_DIR) + "/assets"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    return mobgates::run_command(static_cast<int>(argv.size()), argv.data());
}

const std::string tiny = std::string(MOBGATES_SOURCE_DIR) + "/tests/cli/fixtures/tiny.json";

// Swaps in hooks for one test and puts the installed ones back afterwards.
class CommandTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The first run installs the game's and the ad layer's hooks; later changes go over them.
        test_support::TestDir first;
        data_dir = first.path();
        run({"--headless", "--frames", "1", "--scene", tiny});
    }
    void SetUp() override {
        saved_ = engine::extensions();
        data_dir = dir_.path();
    }
    void TearDown() override { engine::extensions() = saved_; }
    engine::Extensions saved_;
    test_support::TestDir dir_;
};

// A bot that is done after a given number of frames and presses once.
struct CountingBot : engine::InputSource {
    explicit CountingBot(uint64_t n) : n_(n) {}
    void before_frame(uint64_t frame, double, engine::InputState& s) override {
        seen = frame;
        if (frame == 1) s.pointer_down = true;
    }
    bool finished() const override { return seen >= n_; }
    uint64_t n_;
    uint64_t seen = 0;
};

TEST_F(CommandTest, CheckSceneRunsTheChecksThatApplyToTheScene) {
    auto& ext = engine::extensions();
    auto finding = [](engine::Scene& s) {
        std::vector<std::string> out;
        // Built, not created: the objects are there, in their places.
        if (s.find_path("Box") && s.find_with_tag("b").size() == 1) out.push_back("Box: a finding");
        return out;
    };
    auto always = [](engine::Scene&) { return true; };
    auto never = [](engine::Scene&) { return false; };
    auto unreachable = [](engine::Scene&) -> std::vector<std::string> {
        ADD_FAILURE() << "a check that does not apply ran";
        return {};
    };
    ext.scene_checks = {{"other", never, unreachable}, {"box", always, finding}};
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--check-scene", tiny}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Box: a finding\n");

    // No check is for this scene: only the load is checked, and the output says so.
    ext.scene_checks = {{"other", never, unreachable}};
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--scene", tiny, "--check-scene"}), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("none of the data checks (other)"), std::string::npos) << out;
    EXPECT_NE(out.find(tiny + ": ok\n"), std::string::npos) << out;
}

TEST_F(CommandTest, AutoplayEndsTheRunAndPrintsTheSummary) {
    auto& ext = engine::extensions();
    CountingBot* bot = nullptr;
    ext.make_autoplay = [&bot](const engine::RunOptions& o) {
        EXPECT_DOUBLE_EQ(o.autoplay_delay, 0.25);
        EXPECT_EQ(o.level, 3);
        auto b = std::make_unique<CountingBot>(30);
        bot = b.get();
        return std::unique_ptr<engine::InputSource>(std::move(b));
    };
    ext.autoplay_summary = [](uint64_t frames, double) { return "level=3 frames=" + std::to_string(frames); };
    int per_frame = 0, before = 0, after = 0;
    ext.per_frame.push_back([&] { ++per_frame; });
    ext.before_load.push_back([&](const engine::RunSetup& setup) -> std::string {
        ++before;
        EXPECT_TRUE(setup.options.headless);
        return {};
    });
    ext.after_run.push_back([&] { ++after; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--headless", "--scene", tiny, "--autoplay", "--autoplay-delay", "0.25", "--level", "3"}),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "level=3 frames=30\n");
    EXPECT_EQ(per_frame, 30);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    // A length given on the command line wins: a script can go on after the bot's round.
    per_frame = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--headless", "--scene", tiny, "--autoplay", "--autoplay-delay", "0.25", "--level", "3",
                   "--frames", "50"}),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "level=3 frames=50\n");
    EXPECT_EQ(per_frame, 50);

    // So does a screenshot still to take: the frame that starts at 1 s is the 61st.
    per_frame = 0;
    const fs::path shot = dir_ / "shot.png";
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--headless", "--scene", tiny, "--autoplay", "--autoplay-delay", "0.25", "--level", "3",
                   "--screenshot", shot.string(), "--at", "1"}),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "level=3 frames=61\n");
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(CommandTest, ManyRoundsInOneRunWithALineEachAndAClosingLine) {
    // The shipped scene and the game's own bot: three rounds of level 1, Replay between them.
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--headless", "--autoplay", "--rounds", "3", "--level", "1", "--seed", "5"}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::regex round_line(
        R"(level=1 result=(\d+) best=\d+ frames=(\d+) wall_ms=\d+ round=(\d) cpu_ms=[\d.]+)");
    const std::regex closing(
        R"(rounds=3 level=1 mean=[\d.]+ sd=[\d.]+ min=\d+ max=\d+ histogram=([\d:,]+) cpu_ms_per_round=[\d.]+)");
    std::istringstream lines(out);
    std::string line;
    int rounds = 0, in_histogram = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, round_line)) {
            EXPECT_EQ(std::stoi(m[3]), ++rounds) << line;
            EXPECT_GT(std::stoi(m[1]), 0) << line;    // mobs got home: the round was played
            EXPECT_GT(std::stoi(m[2]), 600) << line;  // a whole round, not a panel left over
        } else if (std::regex_match(line, m, closing)) {
            std::string bars = m[1];
            for (std::size_t at = 0; (at = bars.find(':', at)) != std::string::npos; ++at)
                in_histogram += std::stoi(bars.substr(at + 1));
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    EXPECT_EQ(rounds, 3) << out;
    EXPECT_EQ(in_histogram, 3) << out;

    for (auto args :
         {std::vector<std::string>{"--headless", "--rounds", "2", "--scene", tiny},
          std::vector<std::string>{"--headless", "--autoplay", "--rounds", "0", "--scene", tiny},
          std::vector<std::string>{"--headless", "--autoplay", "--rounds", "-2", "--scene", tiny}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(args), 2) << args[2];
        EXPECT_NE(testing::internal::GetCapturedStderr().find("--rounds"), std::string::npos) << args[2];
    }
}

TEST_F(CommandTest, RunLengthBySecondsOrFrames) {
    const std::string quit = std::string(MOBGATES_SOURCE_DIR) + "/tests/cli/fixtures/quit_at_0.1.txt";
    const struct {
        std::vector<std::string> args;
        int frames;
    } cases[] = {
        {{"--seconds", "1"}, 60},
        {{"--seconds", "1", "--dt", "0.1"}, 10},
        // float(0.7) * 3 falls a hair short of 2.1; the run is still the three frames the length asks for.
        {{"--seconds", "2.1", "--dt", "0.7"}, 3},
        {{"--frames", "7", "--seconds", "100"}, 7},
        // Nothing to end it: the run stops after 600 s.
        {{"--dt", "0.5"}, 1200},
        // The largest length taken; the script's quit ends the run in the frame at 0.1 s.
        {{"--frames", "1000000000", "--input", quit}, 7},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--scene", tiny};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        int frames = 0;
        engine::extensions().per_frame.push_back([&] { ++frames; });
        EXPECT_EQ(run(args), 0);
        EXPECT_EQ(frames, c.frames);
        engine::extensions().per_frame.pop_back();
    }
}

}  // namespace
