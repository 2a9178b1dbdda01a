// SPDX-License-Identifier: MIT
// Work posted from other threads (the simulated ads SDK, the Java side) runs on the main thread at the start
// of a frame, optionally not before a given game time. post() is safe from any thread.
#pragma once
#include <functional>

namespace engine {

class MainThread {
  public:
    static void post(std::function<void()> work);
    // Runs in the first frame whose game time is at least `game_time`.
    static void post_at(double game_time, std::function<void()> work);
    // Runs what is due; called by Scene::update. Work posted while draining waits for the next frame.
    static void drain(double now);
    static bool pending();
    static void clear();
    static bool is_main_thread();
    static void claim_current_thread();  // the thread that runs the frame loop
};

}  // namespace engine
