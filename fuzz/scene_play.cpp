// SPDX-License-Identifier: MIT
// A scene file from any bytes, loaded and played for 300 frames as `mobgates --headless --autoplay` plays it.
// A scene that loads may still lack what the game needs at play time (a level without its component, a mob
// without its path, a reference to the wrong object): the run must end with an error, never crash or hang.
// Under libFuzzer the inputs are also changed as a scene's author would break one: an object or a component
// removed, a reference pointed elsewhere, a tag or a name changed, a number pushed to an extreme.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.hpp"
#include "engine/app/app.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using nlohmann::ordered_json;

// Beside the bot, a player who goes in and out of levels: the menu's buttons and Back.
constexpr std::string_view menu_script = R"(0.3 tap @goLev_4
1.5 key back
2.0 tap @goLev_2
3.2 key back
3.6 tap @goLev_0
4.6 key back
)";

int play(const std::string& scene) {
    static const std::string assets = (fuzz::source_dir() / "assets").string();
    static const std::string data = (fuzz::scratch_dir() / "data").string();
    static const std::string script =
        fuzz::write_scratch("menu.txt", reinterpret_cast<const uint8_t*>(menu_script.data()),
                            menu_script.size())
            .string();
    std::vector<std::string> args = {
        "mobgates", "--headless", "--autoplay", "--autoplay-delay", "0.1", "--input",  script, "--frames",
        "300",      "--log",      "none",       "--data-dir",       data,  "--assets", assets, "--scene",
        scene};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    engine::App::reset();
    return mobgates::run_command(static_cast<int>(argv.size()), argv.data());
}

#ifdef MOBGATES_LIBFUZZER
// Every object of the scene, depth first, with the array that holds it.
void objects_of(ordered_json& list, std::vector<std::pair<ordered_json*, std::size_t>>& out) {
    if (!list.is_array()) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_object()) continue;
        out.emplace_back(&list, i);
        if (list[i].contains("children")) objects_of(list[i]["children"], out);
    }
}

// Every string value in the scene (references, tags, sprites and enumerations among them).
void strings_of(ordered_json& v, std::vector<ordered_json*>& out) {
    if (v.is_string()) out.push_back(&v);
    if (v.is_structured())
        for (auto& x : v) strings_of(x, out);
}

void numbers_of(ordered_json& v, std::vector<ordered_json*>& out) {
    if (v.is_number()) out.push_back(&v);
    if (v.is_structured())
        for (auto& x : v) numbers_of(x, out);
}

// One change of the kinds above; false when the scene has nothing it applies to.
bool break_scene(ordered_json& scene, std::mt19937& rng) {
    std::vector<std::pair<ordered_json*, std::size_t>> objects;
    objects_of(scene, objects);
    std::vector<ordered_json*> strings, numbers;
    strings_of(scene, strings);
    numbers_of(scene, numbers);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    switch (pick(6)) {
        case 0: {  // an object removed
            if (objects.empty()) return false;
            auto [list, i] = objects[pick(objects.size())];
            list->erase(i);
            return true;
        }
        case 1: {  // a component removed
            if (objects.empty()) return false;
            auto [list, i] = objects[pick(objects.size())];
            ordered_json& o = (*list)[i];
            if (!o.contains("components") || !o["components"].is_array() || o["components"].empty())
                return false;
            o["components"].erase(pick(o["components"].size()));
            return true;
        }
        case 2: {  // a string (a reference, a tag, a name) replaced by another of the scene
            if (strings.size() < 2) return false;
            *strings[pick(strings.size())] = *strings[pick(strings.size())];
            return true;
        }
        case 3: {  // an object duplicated beside itself
            if (objects.empty()) return false;
            auto [list, i] = objects[pick(objects.size())];
            ordered_json copy = (*list)[i];
            list->insert(list->begin() + static_cast<std::ptrdiff_t>(i), std::move(copy));
            return true;
        }
        case 4: {  // an object deactivated or activated
            if (objects.empty()) return false;
            auto [list, i] = objects[pick(objects.size())];
            ordered_json& o = (*list)[i];
            o["active"] = !(o.contains("active") && o["active"].is_boolean() && o["active"].get<bool>());
            return true;
        }
        default: {  // a number pushed to an edge
            if (numbers.empty()) return false;
            static const double edges[] = {0, -1, 1e9, -1e9, 0.5, 1e-9, 255, 65536};
            *numbers[pick(numbers.size())] = edges[pick(std::size(edges))];
            return true;
        }
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool ready = [] {
        fuzz::register_everything();
#ifdef MOBGATES_LIBFUZZER
        // The rounds' summary lines are of no use while fuzzing.
        if (!std::freopen("/dev/null", "w", stdout)) return false;
#endif
        return true;
    }();
    (void)ready;
    auto file = fuzz::write_scratch("play.json", data, size);
    (void)play(file.string());
    return 0;
}

#ifdef MOBGATES_LIBFUZZER
extern "C" std::size_t LLVMFuzzerMutate(uint8_t* data, std::size_t size, std::size_t max_size);

extern "C" std::size_t LLVMFuzzerCustomMutator(uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    std::mt19937 rng(seed);
    // Now and then a change of the bytes, so that the reader's own errors are reached as well.
    if (rng() % 8 == 0) return LLVMFuzzerMutate(data, size, max_size);
    ordered_json scene = ordered_json::parse(data, data + size, nullptr, false);
    if (scene.is_discarded()) return LLVMFuzzerMutate(data, size, max_size);
    for (int changes = 1 + static_cast<int>(rng() % 3); changes > 0; --changes) break_scene(scene, rng);
    std::string out = scene.dump(1);
    if (out.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}
#endif
