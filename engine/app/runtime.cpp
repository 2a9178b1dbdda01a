#include "engine/app/runtime.hpp"

#include "engine/app/app.hpp"
#include "engine/app/prefs.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/core/context.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/random.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input_layers.hpp"

namespace engine {
namespace {

struct CurrentRuntime {
    Runtime* runtime = nullptr;
};
Runtime*& current_in(Context& c) {
    return c.get<CurrentRuntime>().runtime;
}

class SilentAudio : public AudioBackend {
  public:
    void play(AudioSource&, AudioClip&, bool, float) override {}
    void play_one_shot(AudioSource&, AudioClip&, float) override {}
    void set_volume(AudioSource&, float) override {}
    void stop(AudioSource&) override {}
    void forget(AudioSource&) override {}
};

}  // namespace

Runtime::Runtime(RuntimeConfig cfg)
    : cfg_(std::move(cfg)), context_(Context::current()), silent_audio_(std::make_unique<SilentAudio>()) {
    current_in(context_) = this;
    AudioBackend::set_current(&audio());
    scene_.make_current();
    MainThread::claim_current_thread();
    Screen::set_size(cfg_.screen_width, cfg_.screen_height);
    if (cfg_.seeded) Random::seed(cfg_.seed);
    Resources::set_root(cfg_.assets_dir.empty() ? Resources::find_default_root(nullptr, App::game().folder)
                                                : cfg_.assets_dir);
    Prefs::open(cfg_.data_dir);
}

Runtime::~Runtime() {
    Context::UseOnThisThread use(context_);
    // The objects go while the runtime and its audio backend are still there to hear about it.
    scene_.clear_unkept();
    scene_.destroy_all();
    Prefs::close();
    if (Runtime*& c = current_in(context_); c == this) {
        c = nullptr;
        AudioBackend::set_current(nullptr);
    }
}

Runtime* Runtime::current() {
    return current_in(Context::current());
}

void Runtime::set_audio_backend(AudioBackend* a) {
    audio_ = a;
    if (current_in(context_) == this) AudioBackend::set_current(&audio());
}

AudioBackend& Runtime::audio() {
    return audio_ ? *audio_ : *silent_audio_;
}

void Runtime::frame(float dt, const InputState& input, bool draw) {
    // The frame runs in the runtime's context, whichever is current around it.
    Context::UseOnThisThread use(context_);
    current_in(context_) = this;
    AudioBackend::set_current(&audio());
    // What covers the game takes its part first; the rest is engine::Input for the scene.
    InputLayers::route(input);
    scene_.update(dt);
    drawing_ = draw && render_;
    draw_list_.reset();
    if (drawing_) draw_list_.build_from_scene();
    // The GUI pass runs headless too, so GUI buttons work without drawing; their items are listed only when
    // something draws them.
    scene_.gui_pass();
    if (drawing_) render_->present(draw_list_);
    // The music holds while the app is paused, as a phone's does under another activity.
    if (bool p = AppPause::paused(); p != audio_paused_) {
        audio_paused_ = p;
        audio().set_paused(p);
    }
}

RuntimeConfig runtime_config(const RunOptions& options) {
    RuntimeConfig cfg;
    cfg.assets_dir = options.assets_dir;
    cfg.data_dir = options.data_dir;
    cfg.screen_width = options.width;
    cfg.screen_height = options.height;
    if (options.seed) {
        cfg.seed = *options.seed;
        cfg.seeded = true;
    }
    return cfg;
}

}  // namespace engine
