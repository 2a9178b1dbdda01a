// What the game and the ad layer plug into a run, without the engine or the command knowing them.
// Each area fills these in its install function (game/register_game.cpp, ads/register_ads.cpp); the
// command calls those and the runners call the hooks.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/run_options.hpp"

namespace engine {

class Scene;
class InputSource;  // engine/backend/headless/input_source.hpp

struct Extensions {
    // A bot that plays as a person would; it feeds the pointer each frame (headless and window).
    std::function<std::unique_ptr<InputSource>(const RunOptions&)> make_autoplay;
    // The one summary line of an autoplay run ("level=3 result=12 best=15 frames=2100 wall_ms=30").
    std::function<std::string(uint64_t frames, double wall_ms)> autoplay_summary;
    // Scene data checks the code does not make at run time: one finding a line, with the object path.
    std::function<std::vector<std::string>(Scene&)> check_scene;
    // Before the scene is loaded / after the run ends (the ads simulation, the analytics log, ...).
    std::vector<std::function<void(const RunOptions&)>> before_load;
    std::vector<std::function<void()>> after_run;
    // Once per frame before the scene's update, on the main thread (simulated SDKs pump their events).
    std::vector<std::function<void()>> per_frame;
};

Extensions& extensions();

}  // namespace engine
