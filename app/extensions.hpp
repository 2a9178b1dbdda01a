// What the game and the ad layer plug into the mobgates command, without the command knowing them.
// Each area fills these in its install function (game/register_game.cpp, ads/register_ads.cpp).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
class InputSource;  // engine/backend/headless/input_source.hpp
}  // namespace engine

namespace mobgates {

// The parsed command line.
struct RunOptions {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    double dt = 1.0 / 60.0;
    std::optional<uint64_t> seed;
    std::filesystem::path scene;  // default assets/scenes/main.json
    int width = 720, height = 1280;
    std::filesystem::path input;       // input script
    std::string trace;                 // file, "-" for stdout, empty for none
    std::filesystem::path data_dir;    // default the user's data directory
    bool autoplay = false;
    double autoplay_delay = 0.6;
    std::optional<int> level;
    std::filesystem::path ads_sim;
    std::optional<std::filesystem::path> check_scene;  // set (maybe empty) when --check-scene is given
    std::filesystem::path screenshot;
    double screenshot_at = 0;
    std::string renderer = "auto";     // the window's: auto, gpu or software
    std::filesystem::path assets_dir;  // resolved assets folder
};

struct Extensions {
    // A bot that plays as a person would; it feeds the pointer each frame (headless and window).
    std::function<std::unique_ptr<engine::InputSource>(const RunOptions&)> make_autoplay;
    // The one summary line of an autoplay run ("level=3 result=12 best=15 frames=2100 wall_ms=30").
    std::function<std::string(uint64_t frames, double wall_ms)> autoplay_summary;
    // Scene data checks the code does not make at run time: one finding a line, with the object path.
    std::function<std::vector<std::string>(engine::Scene&)> check_scene;
    // Before the scene is loaded / after the run ends (the ads simulation, the analytics log, ...).
    std::vector<std::function<void(const RunOptions&)>> before_load;
    std::vector<std::function<void()>> after_run;
    // Once per frame before the scene's update, on the main thread (simulated SDKs pump their events).
    std::vector<std::function<void()>> per_frame;
};

Extensions& extensions();

}  // namespace mobgates
