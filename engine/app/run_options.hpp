// SPDX-License-Identifier: MIT
// The parsed command line, as the runners, the game's bot and the ad layer's simulations read it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct RunOptions {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    double dt = 1.0 / 60.0;
    bool dt_given = false;  // a window's frames count as dt too, not the real frame time
    std::optional<uint64_t> seed;
    std::filesystem::path scene;  // default assets/scenes/main.json
    int width = 720, height = 1280;
    std::filesystem::path input;     // input script
    std::string trace;               // file, "-" for stdout, empty for none
    std::filesystem::path data_dir;  // default the user's data directory
    bool autoplay = false;
    double autoplay_delay = 0.6;
    bool autoplay_hints = false;  // the bot hurries only once the finger has shown it how
    uint64_t rounds = 1;          // rounds the bot plays in one run (Replay between them)
    std::optional<int> level;
    std::filesystem::path ads_sim;
    std::filesystem::path ads_report;                  // the ad layer's figures as JSON at the end of the run
    std::optional<std::filesystem::path> check_scene;  // set (maybe empty) when --check-scene is given
    std::filesystem::path screenshot;
    double screenshot_at = 0;
    std::string renderer = "auto";     // the window's: auto, gpu or software
    std::filesystem::path assets_dir;  // resolved assets folder
};

}  // namespace engine
