#include "engine/backend/headless/input_script.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/answers.hpp"
#include "engine/app/app.hpp"
#include "engine/app/runtime.hpp"
#include "engine/app/script_commands.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "tests/param_name.hpp"
#include "tests/support/fresh_context.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct BadLine {
    const char* text;
    const char* error;  // a part of the message after "FILE:LINE: "
};

void PrintTo(const BadLine& c, std::ostream* os) {
    *os << c.text;
}

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheFileLineAndFault) {
    // The bad line is the third; the first two are good, a comment and a blank line.
    std::string text = "0.5 tap 10,20  # a tap\n\n" + std::string(GetParam().text) + "\n1 quit\n";
    ScriptParse p = parse_input_script(text, "s.txt");
    ASSERT_FALSE(p);
    EXPECT_TRUE(p.events.empty());
    EXPECT_EQ(p.error.rfind("s.txt:3: ", 0), 0u) << p.error;
    EXPECT_NE(p.error.find(GetParam().error), std::string::npos) << p.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(
        BadLine{"x tap 1,2", "bad time \"x\""}, BadLine{"-1 tap 1,2", "bad time"},
        BadLine{"1", "missing event"},
        // A time that never comes, written as a number.
        BadLine{"inf tap 1,2", "bad time \"inf\""}, BadLine{"1 jump 1,2", "unknown event \"jump\""},
        BadLine{"1 tap", "expected \"T tap TARGET\""},
        BadLine{"1 down 1,2 3,4", "expected \"T down TARGET\""}, BadLine{"1 move 1;2", "bad target \"1;2\""},
        BadLine{"1 up @", "empty object name"}, BadLine{"1 tap @b:", "expected @TAG:NAME"},
        BadLine{"1 key front", "expected \"T key back\""}, BadLine{"1 answer quit yes", "bad answer \"yes\""},
        // Too large for an answer: the message gives the range.
        BadLine{"1 answer quit 99999999999", "from -2147483648 to 2147483647"},
        BadLine{"1 answer menu 1", "expected \"T answer quit N\""},
        BadLine{"1 quit now", "expected \"T quit\""},
        BadLine{"1 tap \"@Main Camera", "double quote is not closed"},
        // Raw bytes of the line come back printable.
        BadLine{"1 tap \x1b[2J\xff", "bad target \"\\x1b[2J\\xff\""}),
    [](const auto& info) { return test_names::from_text(info.param.text); });

TEST(InputScriptParse, EveryFormAndTimeOrder) {
    ScriptParse p = parse_input_script(
        "2 quit\n"
        "0.5 down 10.5,20\n"
        "0.5 up @goMenu\n"
        "1 move @b:goLev_3\n"
        "1 tap @Menu/Buttons/goQuit\n"
        "1.5 key back\n"
        "1.5 answer quit 1\n"
        "1.5 answer popup -99\n",
        "s");
    ASSERT_TRUE(p) << p.error;
    ASSERT_EQ(p.events.size(), 8u);
    using K = ScriptEvent::Kind;
    using T = ScriptTarget::Kind;
    EXPECT_EQ(p.events[0].kind, K::down);
    EXPECT_EQ(p.events[0].target.kind, T::pixels);
    EXPECT_EQ(p.events[0].target.pixels, (Vec2{10.5f, 20}));
    EXPECT_EQ(p.events[1].kind, K::up);  // equal times keep the file's order
    EXPECT_EQ(p.events[1].target.kind, T::name);
    EXPECT_EQ(p.events[2].target.kind, T::tag_name);
    EXPECT_EQ(p.events[2].target.tag, "b");
    EXPECT_EQ(p.events[2].target.name, "goLev_3");
    EXPECT_EQ(p.events[3].target.kind, T::path);
    EXPECT_EQ(p.events[3].target.name, "Menu/Buttons/goQuit");
    EXPECT_EQ(p.events[4].kind, K::key_back);
    EXPECT_EQ(p.events[5].kind, K::answer_quit);
    EXPECT_EQ(p.events[6].value, -99);
    EXPECT_EQ(p.events[7].kind, K::quit);
    EXPECT_EQ(p.events[7].line, 1);
}

TEST(InputScriptParse, QuotesKeepBlanksAndHashesInsideATarget) {
    ScriptParse p = parse_input_script(
        "\xEF\xBB\xBF"
        "1 tap \"@Main Camera\"  # the whole word quoted; a byte-order mark before it\r\n"
        "2 down @\"Game/Main Camera\"\n"
        "3 up \"@b:Level #3\"\n",
        "s");
    ASSERT_TRUE(p) << p.error;
    ASSERT_EQ(p.events.size(), 3u);
    using T = ScriptTarget::Kind;
    EXPECT_EQ(p.events[0].target.kind, T::name);
    EXPECT_EQ(p.events[0].target.name, "Main Camera");
    EXPECT_EQ(p.events[1].target.kind, T::path);
    EXPECT_EQ(p.events[1].target.name, "Game/Main Camera");
    EXPECT_EQ(p.events[2].target.tag, "b");
    EXPECT_EQ(p.events[2].target.name, "Level #3");
}

TEST(InputScriptParse, MissingFile) {
    ScriptParse p = load_input_script("/nonexistent/script.txt");
    ASSERT_FALSE(p);
    EXPECT_NE(p.error.find("/nonexistent/script.txt"), std::string::npos);
}

// Records what the input looked like in each frame.
struct Recorder : InputSource {
    struct Seen {
        uint64_t frame;
        double t;
        InputState state;
    };
    std::vector<Seen> seen;
    void before_frame(uint64_t frame, double t, InputState& state) override {
        seen.push_back({frame, t, state});
    }
};

class ScriptRun : public ::testing::Test {
  protected:
    void SetUp() override {
        scene_io::register_engine_components(scene_io::Registry::global());
        RuntimeConfig cfg;
        cfg.assets_dir = fs::path(MOBGATES_SOURCE_DIR) / "assets";
        runtime_ = std::make_unique<Runtime>(cfg);
        auto r = scene_io::load_scene(
            runtime_->scene(), fs::path(MOBGATES_SOURCE_DIR) / "tests/engine/headless/fixtures/targets.json");
        ASSERT_TRUE(r) << r.error->to_string();
    }
    void TearDown() override { runtime_.reset(); }

    // Runs `frames` frames of 1/60 s with the script; returns what each frame saw.
    std::vector<Recorder::Seen> run(const std::string& script, int frames, float dt = 1.0f / 60.0f) {
        ScriptParse p = parse_input_script(script, "s");
        EXPECT_TRUE(p) << p.error;
        InputScript input(p.events, runtime_->scene(), "s");
        Recorder rec;
        HeadlessRunner runner(*runtime_, dt);
        runner.add_source(&input);
        runner.add_source(&rec);
        for (int i = 0; i < frames; ++i) runner.step();
        return rec.seen;
    }

    test_support::FreshContext context_;  // first: what follows lives in it
    std::unique_ptr<Runtime> runtime_;
};

TEST_F(ScriptRun, EventFiresInTheFirstFrameStartingAtItsTime) {
    // Frame 31 starts at 30/60 = 0.5 s (a float sum that may fall a hair short of 0.5).
    auto seen = run("0.5 down 100,200\n0.51 up 100,200\n", 40);
    int down_frame = 0, up_frame = 0;
    for (auto& s : seen) {
        if (s.state.pointer_down) down_frame = static_cast<int>(s.frame);
        if (s.state.pointer_up) up_frame = static_cast<int>(s.frame);
    }
    EXPECT_EQ(down_frame, 31);
    EXPECT_EQ(up_frame, 32);  // 0.51 falls inside frame 31; the next frame start (0.5167) is the first >= it
    EXPECT_NEAR(seen[30].t, 0.5, 1e-6);
    EXPECT_EQ(seen[30].state.pointer_position, (Vec2{100, 200}));
    EXPECT_TRUE(seen[30].state.pointer_held);
    EXPECT_FALSE(seen[31].state.pointer_held);
    EXPECT_FALSE(seen[29].state.pointer_held);
}

TEST_F(ScriptRun, FrameTimesThatRoundDownStillMeetTheWrittenTime) {
    // float(0.7) is 0.69999999: frame 4 starts at 2.0999999, which is the 2.1 the script means.
    auto seen = run("2.1 key back\n", 6, 0.7f);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_LT(seen[3].t, 2.1);
    EXPECT_TRUE(seen[3].state.escape_down);
    EXPECT_FALSE(seen[2].state.escape_down);
}

TEST_F(ScriptRun, TapIsDownThenUpAndHeldStaysBetweenDownAndUp) {
    auto seen = run("0 tap 5,6\n0.1 down 7,8\n0.2 move 9,10\n0.3 up 11,12\n", 25);
    EXPECT_TRUE(seen[0].state.pointer_down);
    EXPECT_TRUE(seen[0].state.pointer_held);
    EXPECT_TRUE(seen[1].state.pointer_up);
    EXPECT_FALSE(seen[1].state.pointer_held);
    EXPECT_FALSE(seen[1].state.pointer_down);
    // 0.1 s: frame 7 starts at 6/60.
    EXPECT_TRUE(seen[6].state.pointer_down);
    for (int f = 6; f < 18; ++f) EXPECT_TRUE(seen[f].state.pointer_held) << f;
    EXPECT_FALSE(seen[7].state.pointer_down);  // went down once
    EXPECT_EQ(seen[12].state.pointer_position, (Vec2{9, 10}));
    EXPECT_TRUE(seen[18].state.pointer_up);
    EXPECT_FALSE(seen[18].state.pointer_held);
    EXPECT_EQ(seen[18].state.pointer_position, (Vec2{11, 12}));
}

TEST_F(ScriptRun, ObjectTargetsAreProjectedByTheMainCamera) {
    auto seen = run("0 move @Target\n0.05 move @b:Target\n0.1 move @Group/Deep\n0.15 move @Hidden\n", 12);
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    Vec3 target = cam->world_to_screen(runtime_->scene().find("Target")->transform().position());
    EXPECT_EQ(seen[0].state.pointer_position, (Vec2{target.x, target.y}));
    // @b:Target is the tagged one, not the first named Target.
    Vec3 tagged = cam->world_to_screen(runtime_->scene().find_path("Group/Target")->transform().position());
    EXPECT_EQ(seen[3].state.pointer_position, (Vec2{tagged.x, tagged.y}));
    Vec3 deep = cam->world_to_screen(runtime_->scene().find_path("Group/Deep")->transform().position());
    EXPECT_EQ(seen[6].state.pointer_position, (Vec2{deep.x, deep.y}));
    // An inactive object is no target: the pointer stays where it was.
    EXPECT_EQ(seen[9].state.pointer_position, (Vec2{deep.x, deep.y}));
}

TEST_F(ScriptRun, AddedEventsAreCheckedWhenReadAndFireOnTheRunClockWhilePaused) {
    std::vector<std::string> ran;
    ScriptCommands::add("probe", {[](const std::vector<std::string>& a) -> std::string {
                                      return a.size() == 1 ? "" : "expected \"T probe WORD\"";
                                  },
                                  [&ran](const std::vector<std::string>& a) { ran.push_back(a[0]); }});
    ScriptParse bad = parse_input_script("0 probe\n", "s");
    EXPECT_EQ(bad.error, "s:1: expected \"T probe WORD\"");
    EXPECT_NE(parse_input_script("0 jump\n", "s").error.find("probe"), std::string::npos)
        << "the message lists the added verbs";
    // The app is paused from the first frame: game time stands still, the script's times do not.
    AppPause::pause("test");
    auto seen = run("0.5 probe a\n1.0 probe b\n1.0 tap 1,1\n", 70);
    AppPause::resume();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(runtime_->scene().clock().time, 0.0);
    EXPECT_NEAR(seen[60].t, 1.0, 1e-6);
    EXPECT_TRUE(seen[60].state.pointer_down) << "the input goes on; the paused game just does not read it";
}

TEST_F(ScriptRun, KeysAnswersAndQuit) {
    auto seen = run("0 key back\n0 answer quit 1\n0 answer popup -99\n0.05 quit\n", 5);
    EXPECT_TRUE(seen[0].state.escape_down);
    EXPECT_FALSE(seen[1].state.escape_down);
    EXPECT_EQ(Answers::take("quit"), 1);
    EXPECT_EQ(Answers::take("popup"), -99);
    EXPECT_TRUE(App::quit_requested());
}

TEST_F(ScriptRun, PointerAndKeysTimedWhileTheAppWasAwayNeverArrive) {
    // Away from 0.1 s to 0.3 s: what the player did then reaches no app; an answer still waits for its
    // dialog, and what came just before going away or at the moment of coming back arrives.
    ScriptParse p = parse_input_script(
        "0.05 move 1,1\n0.1 key back\n0.15 down 2,2\n0.2 answer quit 1\n0.25 up 2,2\n0.3 move 3,3\n", "s");
    ASSERT_TRUE(p) << p.error;
    InputScript input(p.events, runtime_->scene(), "s");
    input.drop_input_while_away(0.1, 0.3);
    Recorder rec;
    HeadlessRunner runner(*runtime_, 1.0f / 60.0f);
    runner.add_source(&input);
    runner.add_source(&rec);
    for (int i = 0; i < 25; ++i) runner.step();
    bool escape = false, down = false, up = false;
    for (auto& s : rec.seen) {
        escape |= s.state.escape_down;
        down |= s.state.pointer_down;
        up |= s.state.pointer_up;
    }
    EXPECT_FALSE(escape);
    EXPECT_FALSE(down);
    EXPECT_FALSE(up);
    EXPECT_EQ(rec.seen[10].state.pointer_position, (Vec2{1, 1}));
    EXPECT_EQ(rec.seen[18].state.pointer_position, (Vec2{3, 3}));
    EXPECT_EQ(Answers::take("quit"), 1);
    EXPECT_EQ(input.pending(), 0u);
}

struct TraceLines : TraceSink {
    std::vector<nlohmann::json> lines;
    TraceLines() { Trace::set_sink(this); }
    ~TraceLines() override { Trace::set_sink(nullptr); }
    void write_line(std::string_view line) override { lines.push_back(nlohmann::json::parse(line)); }
};

// What the script causes is stamped with the frame the event fires in, and ending the app is traced once
// however many ask for it in that frame.
TEST_F(ScriptRun, ErrorsAndQuitAreTracedInTheFrameOfTheirEvent) {
    Log::set_console(false);
    TraceLines trace;
    // 0.5 s: frame 31. The script's quit and a quit of the game's own come in the same frame.
    run("0.5 tap @Nowhere\n0.55 quit\n0.55 move @Nowhere\n", 40);
    App::quit();
    int quits = 0;
    std::vector<std::pair<int, double>> errors;
    for (auto& l : trace.lines) {
        if (l["kind"] == "quit") ++quits;
        if (l["kind"] == "log" && l["level"] == "error")
            errors.emplace_back(l["frame"].get<int>(), l["t"].get<double>());
    }
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].first, 31);
    EXPECT_NEAR(errors[0].second, 0.5, 1e-6);
    EXPECT_EQ(errors[1].first, 34);  // 0.55 falls inside frame 33; frame 34 starts at 0.55
}

// Under a full-screen ad the game stands still, the script does not: its errors come in their own frame.
TEST_F(ScriptRun, ATargetErrorWhilePausedIsTracedInItsFrame) {
    Log::set_console(false);
    TraceLines trace;
    AppPause::pause("test");
    run("0.5 tap @Nowhere\n", 40);
    AppPause::resume();
    std::vector<int> frames;
    for (auto& l : trace.lines)
        if (l["kind"] == "log" && l["level"] == "error") frames.push_back(l["frame"].get<int>());
    EXPECT_EQ(frames, std::vector<int>{31});
}

}  // namespace
