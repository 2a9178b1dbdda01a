// SPDX-License-Identifier: MIT
// Small in-code scenes for the shell and audio tests: a current scene built in one batch (as a load is),
// frames stepped with a fixed frame time, and the log and trace captured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/resources.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/trace.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "sdk/mobile_ads/simulation.hpp"
#include "tests/support/test_dir.hpp"

namespace shell_test {

class LogLines : public engine::LogSink {
  public:
    LogLines() {
        engine::Log::set_console(false);
        engine::Log::add_sink(this);
    }
    ~LogLines() override { engine::Log::remove_sink(this); }
    void write(engine::LogLevel level, std::string_view text) override {
        lines.emplace_back(level, std::string(text));
    }

    bool has(engine::LogLevel level, std::string_view part) const {
        for (auto& [l, t] : lines)
            if (l == level && t.find(part) != std::string::npos) return true;
        return false;
    }
    int count(engine::LogLevel level) const {
        int n = 0;
        for (auto& l : lines) n += l.first == level;
        return n;
    }

    std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

class TraceLines : public engine::TraceSink {
  public:
    TraceLines() { engine::Trace::set_sink(this); }
    ~TraceLines() override { engine::Trace::set_sink(nullptr); }
    void write_line(std::string_view line) override { events.push_back(nlohmann::json::parse(line)); }

    std::vector<nlohmann::json> of_kind(std::string_view kind) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events)
            if (e.value("kind", "") == kind) out.push_back(e);
        return out;
    }

    std::vector<nlohmann::json> events;
};

// A throw-away assets folder holding a short silent clip at each of the given resource paths; it is the
// resource root while it lives.
class SilentAssets {
  public:
    explicit SilentAssets(const std::vector<std::string>& clips) {
        for (auto& c : clips) {
            std::filesystem::path f = root_ / (c + ".wav");
            std::filesystem::create_directories(f.parent_path());
            write_wav(f);
        }
        engine::Resources::clear();
        engine::Resources::set_root(root_);
    }
    ~SilentAssets() { engine::Resources::clear(); }
    SilentAssets(const SilentAssets&) = delete;
    SilentAssets& operator=(const SilentAssets&) = delete;

  private:
    // 16-bit mono PCM, eight samples of silence.
    static void write_wav(const std::filesystem::path& f) {
        const uint32_t rate = 22050, data = 16;
        std::ofstream o(f, std::ios::binary);
        auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
        o.write("RIFF", 4);
        u32(36 + data);
        o.write("WAVEfmt ", 8);
        u32(16);
        u16(1);  // PCM
        u16(1);  // mono
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        o.write("data", 4);
        u32(data);
        for (uint32_t i = 0; i < data; ++i) o.put(0);
    }

    test_support::TestDir folder_;
    const std::filesystem::path& root_ = folder_.path();
};

// Resource paths of the sound table, by index.
inline const std::vector<std::string> kSoundTable = {
    "Audio/0_but",     "Audio/1_goGame", "Audio/2_sel", "Audio/3_miss", "Audio/4_mobFin",
    "Audio/5_finShow", "Audio/a_0",      "Audio/a_1",   "Audio/a_2",    "Audio/a_3",
    "Audio/a_4",       "Audio/a_5",      "Audio/a_6",   "Audio/a_7"};

// Clips played one-shot on the object "au_sound", in order.
inline std::vector<std::string> one_shots(const TraceLines& trace) {
    std::vector<std::string> out;
    for (auto& e : trace.of_kind("sound"))
        if (e.value("oneshot", false) && e.value("source", "") == "au_sound")
            out.push_back(e.value("clip", ""));
    return out;
}

class Harness {
  public:
    Harness() { scene.make_current(); }
    ~Harness() { engine::Input::set_state({}); }

    // Builds objects inside one batch, so their components are created together at the end like a load.
    template <class F>
    void build(F&& f) {
        scene.begin_batch();
        std::forward<F>(f)();
        scene.end_batch();
    }

    // The main camera as the game's scene has it: 12.8 units high, 10 units in front of the sprites.
    engine::SceneObject* make_camera() {
        auto* cam = make("Main Camera");
        cam->add_component<engine::Camera>()->ortho_size = 6.4f;
        cam->transform().set_local_position({0, 0, -10});
        return cam;
    }

    // The pointer over a world point, with this frame's down, held and up flags.
    static engine::InputState pointer(engine::Vec3 world, bool down, bool held, bool up) {
        const engine::Vec3 s = engine::Camera::main()->world_to_screen(world);
        engine::InputState in;
        in.pointer_down = down;
        in.pointer_held = held;
        in.pointer_up = up;
        in.pointer_position = {s.x, s.y};
        return in;
    }
    static engine::InputState press(engine::Vec3 world) { return pointer(world, true, true, false); }
    static engine::InputState release(engine::Vec3 world) { return pointer(world, false, false, true); }

    engine::SceneObject* make(std::string name, engine::SceneObject* parent = nullptr, std::string tag = {}) {
        auto* o = scene.create_object(std::move(name), parent);
        if (!tag.empty()) o->set_tag(std::move(tag));
        return o;
    }

    // One frame with this input; per-frame input (down, up, keys) is cleared afterwards.
    void frame(const engine::InputState& input = {}, float dt = kDt) {
        sdk::mobile_ads::Simulation::settle();  // the frame loop's one SDK pump
        engine::Input::set_state(input);
        scene.update(dt);
        engine::Input::set_state({});
    }
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) frame({}, dt);
    }

    static constexpr float kDt = 1.0f / 60.0f;
    engine::Scene scene;
};

}  // namespace shell_test
