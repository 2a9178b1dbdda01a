// SPDX-License-Identifier: MIT
// The scene checker: the shipped scene is clean, and each kind of fault in the data gives a finding that
// names the object.
#include "game/check/check_scene.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/app/resources.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/register_game.hpp"
#include "tests/support/test_dir.hpp"

namespace {

using nlohmann::ordered_json;
// The path of the source tree is fixed when the test is compiled, so the tests find the shipped
// scene and its assets whatever the working directory is.
const std::string kSource = MOBGATES_SOURCE_DIR;

// The registry is global and outlives a single test, while check_text() comes here on each call.
// The flag lets the component types be registered once per process.
void registry() {
    static bool done = false;
    if (done) return;
    auto& reg = engine::scene_io::Registry::global();
    engine::scene_io::register_engine_components(reg);
    register_game_components(reg);
    done = true;
}

// Parses the file afresh on each call, so a test can change its tree without the next test seeing
// it. A file that cannot be read makes parse() throw, which fails the test.
ordered_json shipped() {
    std::ifstream f(kSource + "/assets/scenes/main.json");
    return ordered_json::parse(f);
}

// The object at a path of names from the roots.
ordered_json& at(ordered_json& roots, const std::string& path) {
    // Pointers, because the walk moves to another array at each slash: "Game/Mobs/7" searches the
    // roots for "Game", its children for "Mobs" and theirs for "7". The reference returned points
    // into the caller's tree, so it must not be used after an array above it has grown or lost
    // elements.
    ordered_json* list = &roots;
    ordered_json* found = nullptr;
    size_t from = 0;
    // The end of the path still counts as a start: with a trailing slash the last name is empty,
    // is looked up like the others and ends in the throw below.
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        found = nullptr;
        for (auto& o : *list)
            if (o["name"] == name) found = &o;
        if (!found) throw std::runtime_error("no " + path);
        if (slash == std::string::npos) break;
        // The lookup can change the tree: an object without children gets an empty list, in which
        // the next turn finds nothing and throws.
        if (!found->contains("children")) (*found)["children"] = ordered_json::array();
        list = &(*found)["children"];
        from = slash + 1;
    }
    return *found;
}

// Gives the first component of that type by reference, so callers edit the scene in place.
// Throwing when there is none keeps a case from going on without its fault.
ordered_json& component(ordered_json& obj, const std::string& type) {
    for (auto& c : obj["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type);
}

// Renames an object and every reference into it.
std::string renamed(const ordered_json& roots, const std::string& from, const std::string& to) {
    std::string text = roots.dump();
    // References hold paths as strings, so they are replaced in the text wherever they occur. The
    // quote in front ties the match to the start of a string, and the character after it must end
    // the name: "Game/Levels/2" and "Game/Levels/2/gate_3" change, "Game/Levels/20" would not.
    for (size_t p = 0; (p = text.find("\"" + from, p)) != std::string::npos;) {
        const char next = text[p + 1 + from.size()];
        if (next == '/' || next == '"') text.replace(p + 1, from.size(), to);
        // Moves on whether or not the text was replaced; otherwise a match that is left alone
        // would be found again without end.
        p += to.size();
    }
    // The object's own "name" holds just the last part of the path, so the replacement above has
    // not touched it. It is found under the new parent path and the old name, for example
    // "Game/Levels" and "2", and then gets "two". Both paths must therefore have the same parent.
    const auto slash = to.rfind('/');
    const std::string oldName = from.substr(from.rfind('/') + 1), newName = to.substr(slash + 1);
    auto j = ordered_json::parse(text);
    at(j, to.substr(0, slash) + "/" + oldName)["name"] = newName;
    return j.dump();
}

std::vector<std::string> check_text(const std::string& text) {
    registry();
    engine::Resources::set_root(kSource + "/assets");
    const test_support::TestDir folder;
    const auto file = folder / "scene.json";
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before load_scene() reads it.
    std::ofstream(file) << text;
    engine::Scene scene;
    auto result = engine::scene_io::load_scene(scene, file, {.create = false});
    // A scene the loader refuses comes back as a single finding, so the failed test prints the
    // loader's reason.
    if (!result) return {"LOAD FAILED: " + result.error->to_string()};
    return check_play_scene(scene);
}

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct FaultCase {
    const char* name;
    std::function<std::string(ordered_json&)> fault;  // returns the scene text
    std::vector<std::string> expected;                // each must be part of some finding
};

std::string dump(ordered_json& j) {
    return j.dump();
}

const std::vector<FaultCase> kFaults = {
    {"level_name_not_a_number",
     [](ordered_json& j) { return renamed(j, "Game/Levels/2", "Game/Levels/two"); },
     {"Game/Levels/two: level name \"two\" is not its number"}},
    {"level_number_out_of_range",
     [](ordered_json& j) { return renamed(j, "Game/Levels/2", "Game/Levels/9"); },
     {"Game/Levels/9: level number 9 is out of range 0 ... 5"}},
    {"mob_number_out_of_range",
     [](ordered_json& j) { return renamed(j, "Game/Mobs/7", "Game/Mobs/12"); },
     {"Game/Mobs/12: mob number 12 is out of range 0 ... 7", "missing sprite resource \"Mobs/12/v_s\""}},
    {"mob_number_twice",
     [](ordered_json& j) {
         // Siblings must differ in name (the loader says so), so the second "6" sits elsewhere.
         ordered_json copy = at(j, "Game/Mobs/6");
         std::string t = copy.dump();
         // The search starts from the front each time and ends because "Spare/6" does not contain
         // the old path. 11 is the length of "Game/Mobs/6". References inside the copy now point
         // into the copy.
         for (size_t p; (p = t.find("Game/Mobs/6")) != std::string::npos;) t.replace(p, 11, "Spare/6");
         j.push_back({{"name", "Spare"}, {"children", ordered_json::array({ordered_json::parse(t)})}});
         return dump(j);
     },
     {"Spare/6: mob number 6 is also used by Game/Mobs/6", "9 mobs"}},
    {"tags_without_their_components",
     [](ordered_json& j) {
         auto& kids = at(j, "Game/Levels/0")["children"];
         kids.push_back({{"name", "stray_gate"}, {"tag", "pe"}});
         kids.push_back({{"name", "stray_button"}, {"tag", "b"}});
         // This comes after the last use of kids: growing the list of levels can move level 0 in
         // memory and leave that reference dangling.
         at(j, "Game/Levels")["children"].push_back({{"name", "6"}, {"tag", "l"}});
         at(j, "Game/Mobs")["children"].push_back({{"name", "mobless"}, {"tag", "m"}});
         return dump(j);
     },
     {"Game/Levels/0/stray_gate: tagged \"pe\" without C_PointEnd",
      "Game/Levels/0/stray_button: tagged \"b\" without C_Button",
      "Game/Levels/6: tagged \"l\" without C_Loca", "Game/Mobs/mobless: tagged \"m\" without C_Mob",
      "9 mobs tagged \"m\", needs 3 ... 8"}},
    {"level_button_without_its_level",
     [](ordered_json& j) {
         auto& levels = at(j, "Game/Levels")["children"];
         levels.erase(levels.begin() + 5);
         return dump(j);
     },
     {"Menu/goLev_5: button goLev_5 selects level 5, but the scene has 5 levels"}},
    {"too_few_mobs",
     [](ordered_json& j) {
         auto& mobs = at(j, "Game/Mobs")["children"];
         mobs.erase(mobs.begin() + 2, mobs.end());
         return dump(j);
     },
     {"scene: 2 mobs tagged \"m\", needs 3 ... 8"}},
    {"one_gate_and_no_start_point",
     [](ordered_json& j) {
         auto& loca = component(at(j, "Game/Levels/1"), "C_Loca");
         auto& ends = loca["mmh_pointEnd"];
         // Only the list is cut to its first entry; the other gate objects stay in the scene.
         ends.erase(ends.begin() + 1, ends.end());
         loca["mmh_pointStart"] = ordered_json::array();
         return dump(j);
     },
     {"Game/Levels/1: level has 1 gates, needs at least 2", "Game/Levels/1: level has no start point"}},
    {"gate_without_a_path_for_a_start_point",
     [](ordered_json& j) {
         // Removes the fourth path, the one for start point 3.
         component(at(j, "Game/Levels/5/gate_3"), "C_PointEnd")["mm_path"].erase(3);
         return dump(j);
     },
     {"Game/Levels/5/gate_3: no path for start point 3 of level Game/Levels/5"}},
    {"gate_of_another_level_listed_and_its_own_left_out",
     [](ordered_json& j) {
         // One replaced entry gives two faults: the list names a foreign gate, and the level's own
         // gate_0 is no longer in it.
         component(at(j, "Game/Levels/4"), "C_Loca")["mmh_pointEnd"][0] = {{"ref", "Game/Levels/5/gate_0"},
                                                                           {"component", "C_PointEnd"}};
         return dump(j);
     },
     {"Game/Levels/4: gate 0 is Game/Levels/5/gate_0, outside the level: it is not shown with it",
      "Game/Levels/4/gate_0: gate is not in mmh_pointEnd of its level Game/Levels/4"}},
    {"gate_and_start_point_outside_the_view",
     [](ordered_json& j) {
         // Each point breaks one axis only: y -7 is below -6.4 while x 1.9 is inside, and below x
         // 3.8 is beyond 3.6 while y 0.2 is inside.
         at(j, "Game/Levels/2/gate_3")["position"] = {1.9, -7.0, 0};
         at(j, "Game/Levels/2/start_1")["position"] = {3.8, 0.2, 0};
         return dump(j);
     },
     {"Game/Levels/2/gate_3: gate at (1.9, -7) is outside the view every screen shows (x -3.6 ... 3.6, y "
      "-6.4 ... "
      "6.4), so no player can reach it",
      "Game/Levels/2/start_1: start point at (3.8, 0.2) is outside the view"}},
    {"leg_direction_outside_0_to_3",
     [](ordered_json& j) {
         component(at(j, "Game/Levels/2/gate_1"),
                   "C_PointEnd")["mm_path"][1]["mm_pathPoint"][0]["m_forward"] = 5;
         return dump(j);
     },
     {"Game/Levels/2/gate_1: path 1 leg 0: direction code 5 is outside 0 ... 3"}},
    {"start_point_above_the_walk_in",
     [](ordered_json& j) {
         at(j, "Game/Levels/3/start_1")["position"] = {0, 1.5, 0};
         return dump(j);
     },
     {"Game/Levels/3/start_1: start point is not below the walk-in height 1.08, so its mob stops after one "
      "frame and waits above its start point"}},
    {"mob_not_active_at_load",
     [](ordered_json& j) {
         at(j, "Game/Mobs/4")["active"] = false;
         return dump(j);
     },
     {"Game/Mobs/4: mob is not active at load"}},
    {"start_up_objects_missing_or_asleep",
     [](ordered_json& j) {
         at(j, "au_sound")["name"] = "sfx";
         at(j, "Fader")["active"] = false;
         auto& music = at(j, "Music")["components"];
         music.erase(music.begin());  // the AudioSource goes, C_AudioMusic stays
         for (auto it = j.begin(); it != j.end(); ++it)
             if ((*it)["name"] == "System") {
                 auto& comps = (*it)["components"];
                 comps.erase(comps.begin() + 1);  // C_Touch
             }
         return dump(j);
     },
     {"scene: no active object named \"au_sound\"", "Fader: C_Fader is not active at load",
      "Music: C_AudioMusic has no AudioSource", "scene: no C_Touch, needs exactly one"}},
    {"wiring_left_empty",
     [](ordered_json& j) {
         component(at(j, "Game/Finish"), "C_Finish")["mm_numbers"].erase(9);
         component(at(j, "Game/Finger"), "C_Finger").erase("mh_finderSpren");
         component(at(j, "Game"), "C_Game").erase("mc_mobs");
         // The copy is taken after the erase above, so it lacks mh_finderSpren too. As a new root
         // it is the second C_Finger that the last finding counts.
         j.push_back(at(j, "Game/Finger"));
         j.back()["name"] = "Finger2";
         j.back().erase("children");
         return dump(j);
     },
     {"Game/Finish: C_Finish needs", "Game: C_Game needs mc_mobs", "scene: 2 C_Finger, needs exactly one"}},
};

class CheckFault : public ::testing::TestWithParam<FaultCase> {};

}  // namespace

// This also backs the table below: as the unchanged scene gives no findings, those in a row come
// from its fault.
TEST(CheckScene, TheShippedSceneIsClean) {
    ordered_json j = shipped();
    EXPECT_EQ(check_text(j.dump()), std::vector<std::string>{});
}

TEST_P(CheckFault, IsFoundWithTheObjectPath) {
    engine::Log::set_console(false);
    ordered_json j = shipped();
    const std::vector<std::string> found = check_text(GetParam().fault(j));
    for (const std::string& want : GetParam().expected) {
        bool hit = false;
        // A part of the text is enough, and findings beyond the expected ones do not fail the
        // test, since one fault may have further effects.
        for (const std::string& f : found) hit = hit || f.find(want) != std::string::npos;
        EXPECT_TRUE(hit) << "missing: " << want << "\nfound:\n" << ::testing::PrintToString(found);
    }
    // Reached after a missing finding too, because EXPECT_TRUE records the failure and goes on.
    engine::Log::set_console(true);
}

INSTANTIATE_TEST_SUITE_P(Table, CheckFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });
