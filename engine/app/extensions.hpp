// SPDX-License-Identifier: MIT
// What the game and the ad layer plug into a run, without the engine or the command knowing them.
// Each area fills these in its install function (game/register_game.cpp, ads/register_ads.cpp); the
// command calls those and the runners call the hooks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/run_options.hpp"

namespace engine {

class Scene;
class InputSource;  // engine/input/input_source.hpp

// What a run hands each area before the scene loads: the options, and the --ads-sim document read once
// (an empty object without the flag), of which each area takes its own part.
struct RunSetup {
    const RunOptions& options;
    const nlohmann::json& ads_sim;
};

// Data checks of one area for scenes it applies to (the game's own scene, the plugin demo, ...).
struct SceneCheck {
    std::string name;                     // what `--check-scene` says it checked ("game", "plugin demo")
    std::function<bool(Scene&)> applies;  // whether the scene is one this check is for
    std::function<std::vector<std::string>(Scene&)> run;  // one finding a line, with the object path
};

struct Extensions {
    // A bot that plays as a person would; it feeds the pointer each frame (headless and window).
    std::function<std::unique_ptr<InputSource>(const RunOptions&)> make_autoplay;
    // The one summary line of an autoplay run ("level=3 result=12 best=15 frames=2100 wall_ms=30").
    std::function<std::string(uint64_t frames, double wall_ms)> autoplay_summary;
    // Scene data checks the code does not make at run time; each runs on the scenes it applies to.
    std::vector<SceneCheck> scene_checks;
    // Before the scene is loaded / after the run ends (the ads simulation, the analytics log, ...). A
    // before_load hook returns what stops the run ("--ads-sim: FILE: ..."), or nothing; the run then ends as
    // a usage error, and the after_run hooks still wind down what the earlier ones started.
    std::vector<std::function<std::string(const RunSetup&)>> before_load;
    std::vector<std::function<void()>> after_run;
    // Once per frame before the scene's update, on the main thread (simulated SDKs pump their events).
    std::vector<std::function<void()>> per_frame;
};

Extensions& extensions();

}  // namespace engine
