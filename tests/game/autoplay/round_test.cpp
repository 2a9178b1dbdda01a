// SPDX-License-Identifier: MIT
// Whole rounds of the shipped scene played by the bot, in process: every level closes with the finish
// panel once the last mob has left, the sounds come at their moments, and the best result carries over.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "engine/app/prefs.hpp"
#include "engine/app/runtime.hpp"
#include "engine/backend/headless/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/register_game.hpp"
#include "game/shell/C_Locas.hpp"
#include "tests/support/test_dir.hpp"

namespace {

// The source root comes in as a macro from the build, so the assets are found whatever the working
// directory is.
const std::string kSource = MOBGATES_SOURCE_DIR;

// Collects every trace line as parsed JSON while it lives. There is a single global sink and the
// destructor sets it to null, so two logs must not overlap in time.
struct TraceLog : engine::TraceSink {
    std::vector<nlohmann::json> events;
    TraceLog() { engine::Trace::set_sink(this); }
    ~TraceLog() override { engine::Trace::set_sink(nullptr); }
    void write_line(std::string_view line) override { events.push_back(nlohmann::json::parse(line)); }
};

// A finger for the moves the bot does not make: taps and presses at world points, one a frame.
struct Hand : engine::InputSource {
    struct Move {
        bool down;
        engine::Vec3 world;
    };
    std::deque<Move> moves;
    // With an empty queue the input state stays untouched, so the bot's own input stands. The
    // world point is converted only when its move is due, with the camera of that frame; a main
    // camera must therefore exist by then.
    void before_frame(uint64_t, double, engine::InputState& state) override {
        if (moves.empty()) return;
        Move m = moves.front();
        moves.pop_front();
        engine::Vec3 s = engine::Camera::main()->world_to_screen(m.world);
        state.pointer_position = {s.x, s.y};
        (m.down ? state.pointer_down : state.pointer_up) = true;
        state.pointer_held = m.down;
    }
};

// One run of the scene with its own runtime, runner and bot. The game classes keep their results
// in static members, so tests read those while the Game that produced them is still alive, and run
// one Game at a time.
class Game {
  public:
    Game(std::filesystem::path data, uint64_t seed, std::optional<int32_t> level, double delay = 0.6,
         const std::string& scene = kSource + "/assets/scenes/main.json")
        : m_runtime(config(std::move(data), seed)), m_runner(m_runtime, 1.0f / 60), m_bot(delay, level) {
        engine::Log::set_console(false);
        // The registry is global and outlives each Game, so the types are registered just once per
        // process, however many rounds a test plays.
        static bool registered = false;
        if (!registered) {
            engine::scene_io::register_engine_components(engine::scene_io::Registry::global());
            register_game_components(engine::scene_io::Registry::global());
            registered = true;
        }
        auto loaded = engine::scene_io::load_scene(m_runtime.scene(), scene);
        // A failed load is reported but does not stop the constructor; the error is only
        // dereferenced when the check fails.
        EXPECT_TRUE(loaded) << loaded.error->to_string();
        m_runner.add_source(&m_bot);
        m_runner.add_source(&hand);
    }
    ~Game() { engine::Log::set_console(true); }

    // Until the bot is done; false when it never was.
    bool play(uint64_t limit = 60 * 120) {
        while (!m_bot.finished()) {
            if (m_runner.frames() >= limit) return false;
            m_runner.step();
        }
        return true;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) m_runner.step();
    }
    uint64_t frames() const { return m_runner.frames(); }

    // Declared before the runtime, so it is listening before the runtime is built and is destroyed
    // after it.
    TraceLog trace;
    Hand hand;

  private:
    // Static because it runs in the initialiser list, before m_runtime exists. The fixed seed is
    // what lets two runs of the same scene be compared line by line.
    static engine::RuntimeConfig config(std::filesystem::path data, uint64_t seed) {
        engine::RuntimeConfig c;
        c.assets_dir = kSource + "/assets";
        c.data_dir = std::move(data);
        c.seed = seed;
        c.seeded = true;
        return c;
    }
    engine::Runtime m_runtime;
    engine::HeadlessRunner m_runner;
    C_Autoplay m_bot;
};

// The kind is tested first, so the oneshot key is only read on sound events, which carry it.
std::vector<std::string> one_shots(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> out;
    for (auto& e : events)
        if (e["kind"] == "sound" && e["oneshot"] == true) out.push_back(e["clip"]);
    return out;
}

int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

class EveryLevel : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EveryLevel, TheBotPlaysARoundToTheFinishPanel) {
    const int level = GetParam();
    const test_support::TestDir folder;
    const auto& data = folder.path();
    // Kept outside the block below, because the second run compares its result with this one after
    // the first Game is gone.
    int first = 0;
    {
        Game g(data, 11 + level, level);
        ASSERT_TRUE(g.play()) << "the round never closed";
        EXPECT_EQ(C_Locas::m_locaSel, level);

        // The panel opened once, after the round's 34 s, with every mob gone.
        double entered = -1, opened = -1, lastLeft = -1;
        // One pass over the events in time order: entered takes the first level button sound,
        // opened the activation of the panel, and lastLeft the latest mob switched off before the
        // panel opened. Mobs switched off at time 0 are not counted as leaving.
        for (auto& e : g.trace.events) {
            if (e["kind"] == "sound" && e["clip"] == "Audio/1_goGame" && entered < 0) entered = e["t"];
            if (e["kind"] != "active") continue;
            const std::string obj = e["object"];
            if (obj == "Game/Finish/Panel" && e["active"] == true) {
                EXPECT_LT(opened, 0) << "opened twice";
                opened = e["t"];
            }
            if (obj.rfind("Game/Mobs/", 0) == 0 && e["active"] == false && e["t"] > 0.0 && opened < 0)
                lastLeft = e["t"];
        }
        ASSERT_GT(entered, 0);
        ASSERT_GT(opened, 0);
        EXPECT_GE(opened, entered + 34);
        EXPECT_GE(opened, lastLeft);
        EXPECT_EQ(C_Mobs::m_isPull, 0);
        for (C_Mob* m : C_Mobs::mm_mobs) EXPECT_FALSE(m->object().active_self());

        first = C_Finish::m_countMobsEnd;
        EXPECT_GE(first, 1);
        // The data folder is new, so the first result is also the stored best.
        EXPECT_EQ(engine::Prefs::get_int("res"), first);

        // Sounds: the level button first, a select before every dispatch, one dispatch per mob counted.
        const auto sounds = one_shots(g.trace.events);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), "Audio/1_goGame");
        int selects = 0, dispatches = 0;
        for (const std::string& s : sounds) {
            if (s == "Audio/2_sel") ++selects;
            if (s.rfind("Audio/a_", 0) == 0) {
                ++dispatches;
                // Checked at every dispatch and not just at the end, so a later select cannot make
                // up for a missing one. More selects than dispatches are allowed.
                EXPECT_GE(selects, dispatches) << "a dispatch without a select before it";
            }
        }
        EXPECT_EQ(dispatches, first);
        EXPECT_EQ(count(sounds, "Audio/3_miss"), 0) << "the bot only releases over the right gate";

        // The panel's digits are in the trace: the units digit of the result on cur_0.
        std::string units;
        // Later events overwrite earlier ones, so the sprite last shown counts; a result of 12
        // must end with UI/num_2 here. A null sprite gives an empty string, which fails the
        // comparison.
        for (auto& e : g.trace.events)
            if (e["kind"] == "sprite" && e["object"] == "Game/Finish/Panel/bg/cur_0")
                units = e["sprite"].is_null() ? "" : e["sprite"].get<std::string>();
        EXPECT_EQ(units, "UI/num_" + std::to_string(first % 10));

        const std::string line = autoplay_summary_line(level, g.frames(), 3.0);
        // Result and best are equal because this is the first round in the folder. The frame count
        // may be any number, while the wall time of 3.0 passed in must be printed as 3.
        EXPECT_TRUE(std::regex_match(
            line, std::regex("level=" + std::to_string(level) + " result=" + std::to_string(first) +
                             " best=" + std::to_string(first) + " frames=[0-9]+ wall_ms=3")))
            << line;
    }
    {
        // A second run with the same data keeps the best of both.
        Game g(data, 99 + level, level);
        // The seed differs from the first run's, so the result may be higher or lower; the stored
        // value must be the larger of the two.
        ASSERT_TRUE(g.play());
        const int second = C_Finish::m_countMobsEnd;
        EXPECT_EQ(engine::Prefs::get_int("res"), std::max(first, second));
    }
}

// Range leaves out its upper end, so the levels are 0 to 5, and the tests are named level_0 to
// level_5.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(0, 6),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

// Selects a waiting mob by hand and releases it over a wrong gate, then lets the bot finish the
// round and taps the menu button on the panel.
TEST(RoundSounds, MissThenTheMenuButton) {
    const test_support::TestDir folder;
    const auto& data = folder.path();
    // A slow bot: the hand acts first.
    Game g(data, 5, 1, 3.0);
    g.steps(60 * 5);  // the bot taps level 1 after 3 s; the first wave walks in
    g.steps(90);
    // The loop does not stop at a match, so with several waiting mobs the last one in the list is
    // used.
    C_Mob* waiting = nullptr;
    for (C_Mob* m : C_Mobs::mm_mobs)
        if (m->f_isWaitMoving()) waiting = m;
    ASSERT_NE(waiting, nullptr);
    C_PointEnd* other = nullptr;
    // A gate whose m_idMob differs from the mob's is a wrong one for it, which is what makes the
    // release a miss.
    for (C_PointEnd* gate : C_Locas::f_GetLocaActive()->mmh_pointEnd)
        if (gate->m_idMob != waiting->m_idMob) other = gate;
    ASSERT_NE(other, nullptr);
    // Remembering the number of events lets the checks look only at what the hand's two moves add.
    const size_t before = g.trace.events.size();
    g.hand.moves = {{true, waiting->mh_trans->position()}, {false, other->transform().position()}};
    // The hand plays one move a frame, so two steps cover the press and the release.
    g.steps(2);
    std::vector<nlohmann::json> since(g.trace.events.begin() + static_cast<long>(before),
                                      g.trace.events.end());
    EXPECT_EQ(one_shots(since), (std::vector<std::string>{"Audio/2_sel", "Audio/3_miss"}));
    // A miss does not drop the selection: the mob stays the selected one.
    EXPECT_EQ(C_Mob::mc_mobSel, waiting);

    ASSERT_TRUE(g.play());
    engine::SceneObject* menu = engine::Scene::current()->find("goMenu");
    ASSERT_NE(menu, nullptr);
    const size_t atPanel = g.trace.events.size();
    // Press and release at the same point make a tap on the button.
    g.hand.moves = {{true, menu->transform().position()}, {false, menu->transform().position()}};
    g.steps(60);
    std::vector<nlohmann::json> after(g.trace.events.begin() + static_cast<long>(atPanel),
                                      g.trace.events.end());
    EXPECT_EQ(one_shots(after), (std::vector<std::string>{"Audio/0_but"}));
}

// The signs around the move (ring, ghost, flashes, bursts, the bar, the panel's dim, the gates' frames) only
// show what happens: without them the bot plays every level to the same result in the same frames, and the
// trace holds the same lines apart from their own. The hint's own hiding at a press is left out of the
// comparison: it moves the finger's hiding earlier, nothing else.
TEST(RoundSigns, LeaveTheRoundAsItWas) {
    // The ordered type keeps the keys in file order, so the stripped copy differs from the scene
    // only by the removed objects.
    nlohmann::ordered_json scene;
    std::ifstream(kSource + "/assets/scenes/main.json") >> scene;
    // A std::function and not a plain lambda, because the function calls itself for the children.
    std::function<void(nlohmann::ordered_json&)> strip = [&](nlohmann::ordered_json& list) {
        for (auto it = list.begin(); it != list.end();) {
            const std::string name = (*it)["name"];
            if (name == "Cues" || name == "Hud" || name == "frame" || name == "dim") {
                // erase returns the next element, so the loop must continue without ++it or it
                // would skip one. The children go with their object.
                it = list.erase(it);
                continue;
            }
            if (it->contains("children")) strip((*it)["children"]);
            ++it;
        }
    };
    strip(scene);
    const test_support::TestDir folder;
    const auto& dir = folder.path();
    const std::string plain = (dir / "plain.json").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a Game loads it.
    std::ofstream(plain) << scene.dump();

    // Picks out the events that belong to the signs: by the start of the object path, by a frame
    // in it, or by the two clips. The defaults cover events that have no object or clip.
    auto own = [](const nlohmann::json& e) {
        const std::string obj = e.value("object", "");
        const std::string clip = e.value("clip", "");
        return obj.rfind("Cues/", 0) == 0 || obj.rfind("Game/Hud", 0) == 0 ||
               obj.find("/frame") != std::string::npos || clip == "Audio/4_mobFin" ||
               clip == "Audio/5_finShow";
    };
    auto hint_hidden = [](const nlohmann::json& e) {
        return e["kind"] == "active" && e.value("object", "") == "Game/Finger/finger";
    };
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        std::vector<std::string> lines[2];
        int results[2] = {0, 0};
        uint64_t frames[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            // Both runs need an empty data folder, or the second would start with the best result
            // of the first. The Game of the previous pass is already destroyed here.
            std::filesystem::remove_all(dir / "data");
            Game g(dir / "data", 11 + level, level, 0.6,
                   run == 0 ? kSource + "/assets/scenes/main.json" : plain);
            ASSERT_TRUE(g.play());
            results[run] = C_Finish::m_countMobsEnd;
            frames[run] = g.frames();
            // Events of the signs are only counted. The others are kept as text for the
            // comparison, apart from log lines and the hiding of the finger.
            int signs = 0;
            for (auto& e : g.trace.events)
                if (own(e))
                    ++signs;
                else if (e["kind"] != "log" && !hint_hidden(e))
                    lines[run].push_back(e.dump());
            if (run == 0) {
                EXPECT_GE(signs, results[0]) << "a burst and a sound for every mob that arrived";
            } else {
                EXPECT_EQ(signs, 1) << "only the panel's sound, which needs no object of its own";
            }
        }
        EXPECT_GE(results[0], 1);
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(frames[0], frames[1]);
        EXPECT_EQ(lines[0].size(), lines[1].size());
        // The shorter length bounds the loop, so traces of unequal size can still be compared. It
        // stops at the first difference, since one extra or missing line would make the following
        // ones differ too.
        for (size_t i = 0; i < std::min(lines[0].size(), lines[1].size()); ++i)
            if (lines[0][i] != lines[1][i]) {
                ADD_FAILURE() << "first difference at line " << i << ":\n  " << lines[0][i] << "\n  "
                              << lines[1][i];
                break;
            }
    }
}
