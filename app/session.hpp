// SPDX-License-Identifier: MIT
// One run of the game, whatever drives it: the command's headless loop and window, the web page, a Java
// thread. init() sets the run up (trace, the Java side, every area's parts and hooks, the runtime, the
// scene), iterate() runs one frame, event() takes a platform event for the next one, quit() winds the run
// down. A front end is a short loop over these:
//     Session s;  int code = s.init(flags);
//     if (code == 0) while (s.iterate(dt)) { /* hand platform events to s.event() */ }
//     code = s.quit(code);
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/flags.hpp"
#include "engine/app/frame_host.hpp"
#include "engine/core/context.hpp"

namespace mobgates {

class Session : public engine::FrameHost {
  public:
    // The session makes its own engine context, or runs in the one it is given (a test that watches the log);
    // from here until it goes, the threads with no context of their own (the one that made it, a Java thread)
    // use it, and each call below runs in it.
    explicit Session(engine::Context* context = nullptr);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sets the run up from the flags (their defaults already filled in). Returns 0 when frames may run, else
    // the exit code, with what is wrong on standard error; quit() is still to be called either way.
    // With --check-scene the scene is loaded without starting it, for check_scene().
    int init(const Flags& flags);

    // One frame `dt` seconds after the last: the SDK pump, the input (platform events, the input script, the
    // bot), the runtime's frame, the screenshot. False, without running a frame, once the run is over: the
    // app quit, --frames or --seconds reached, and headless also the bot done or the run's time cap.
    bool iterate(float dt) override;
    void event(const engine::InputEvent& e) override;
    engine::Runtime& runtime() override;

    // --check-scene: the data checks of every area that applies; their findings on standard output.
    int check_scene();

    // Ends the run: the screenshot's and the bot's word, the after_run hooks, the trace flushed. Returns the
    // exit code: `code` unless the run itself failed later (a screenshot or trace not written). The runtime
    // and its scene stay until the session goes, so a page can keep showing the last frame.
    int quit(int code);

    // The app sent to the background and brought back, as a phone does when the player switches apps (the
    // input script's "T app pause" and "T app resume", a Java launcher, the window minimised). While
    // suspended iterate() runs no frame: game time, run time, routines, the SDKs' timers and the music all
    // stand where they were, and only the input script's clock goes on. One trace line each way (pause,
    // reason app). This is the platform's reason; the script's own is kept apart, and the app is away while
    // either holds.
    void suspend(bool suspended) override;
    bool suspended() const;

    const engine::RunOptions& options() const;
    uint64_t frames() const;
    engine::Context& context() { return *context_; }

  private:
    struct Impl;
    // In this order: the context outlives the run's parts, and is the process's for as long as they live.
    std::unique_ptr<engine::Context> own_context_;
    engine::Context* context_;
    engine::Context::UseInProcess in_process_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mobgates
