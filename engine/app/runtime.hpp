// SPDX-License-Identifier: MIT
// One running game: the scene plus the services, with the backends plugged in. The headless runner and the
// SDL window both drive it one frame at a time:
//   input -> Scene::update (clock, posted work, start, frame, routines, delayed calls) -> draw -> GUI ->
//   audio.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/run_options.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/context.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "engine/render/draw_list.hpp"

namespace engine {

struct RuntimeConfig {
    std::filesystem::path assets_dir;  // empty: Resources::find_default_root
    std::filesystem::path data_dir;    // empty: prefs in memory
    int screen_width = 720, screen_height = 1280;
    uint64_t seed = 0;
    bool seeded = false;
};

// What a run of the command asks of the runtime: assets, data, screen size and seed.
RuntimeConfig runtime_config(const RunOptions& options);

class Runtime {
  public:
    // Runs in the context current when it is made (a session makes one for its run).
    explicit Runtime(RuntimeConfig cfg);
    ~Runtime();
    static Runtime* current();

    Scene& scene() { return scene_; }
    const RuntimeConfig& config() const { return cfg_; }

    void set_render_backend(RenderBackend* r) { render_ = r; }
    RenderBackend* render_backend() const { return render_; }
    // nullptr goes back to the silent backend; set it before a backend passed here is deleted.
    void set_audio_backend(AudioBackend* a);
    AudioBackend& audio();

    // Runs one frame with the given input. Draws only when a render backend is set and `draw` is true. While
    // the app is paused (engine/core/app_pause.hpp) the scene is drawn as it stood, under what covers it.
    void frame(float dt, const InputState& input, bool draw = true);
    DrawList& draw_list() { return draw_list_; }
    // Whether the frame being run is drawn: GUI items are collected only then (a headless frame keeps just
    // the buttons' hit tests).
    bool drawing() const { return drawing_; }

  private:
    RuntimeConfig cfg_;
    Context& context_;  // the one current when it was made: its services are the runtime's
    Scene scene_;
    RenderBackend* render_ = nullptr;
    AudioBackend* audio_ = nullptr;
    std::unique_ptr<AudioBackend> silent_audio_;
    DrawList draw_list_;
    bool audio_paused_ = false;
    bool drawing_ = false;
};

}  // namespace engine
