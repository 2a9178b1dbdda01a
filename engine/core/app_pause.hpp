// SPDX-License-Identifier: MIT
// The app paused as a phone pauses it when another activity covers it (a full-screen ad): the frame loop
// stands still (no game time, no on_frame, routines, delayed calls or posted work; the audio backend pauses),
// the game gets no input, and only what covers the app goes on: work on the run clock (RunClock below, where
// the ads SDK keeps its timers) and the GUI of components marked `gui_while_paused` (the ad overlay).
//
// Game code may ask paused() (a hint that should not run under an ad, say); nothing it does runs meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

class AppPause {
  public:
    // Lock-free: the frame loop and the GUI ask every frame.
    static bool paused();
    // Main thread. Pauses nest: the app runs again when every pause has been resumed. Each change is
    // traced as `pause` (paused true / false).
    static void pause(std::string_view reason);
    static void resume();
    // How many times the app has gone from running to paused: game code that must react to a pause it
    // could not watch (it did not run meanwhile) compares this with the count it saw last.
    static uint64_t pauses();

    // How outside events (an SDK's callbacks) reach the game: at once while the app runs; while it is paused
    // (or while events from a pause still wait) queued, and delivered in order at the start of the first
    // frame after the resume.
    static void deliver(std::function<void()> event);
    // Called by Scene::update at the start of a frame that runs.
    static void deliver_waiting();

    static void reset();  // tests: running, nothing waiting
};

// The run's own clock: every frame time summed, paused or not (engine::Time::run_time). Work posted here runs
// at the start of the first frame whose run time is at least the given one, whether the app is paused or not.
// Safe from any thread.
class RunClock {
  public:
    static void post_at(double run_time, std::function<void()> work);
    static void post(std::function<void()> work);  // the start of the next frame
    static void drain(double now);                 // by Scene::update, every frame
    static bool pending();
    static void clear();
};

}  // namespace engine
