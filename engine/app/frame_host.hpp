// SPDX-License-Identifier: MIT
// What a front end drives: the window's loop, a web page's frame callback or a Java thread hands the run its
// platform events and asks for a frame at a time; the run (app/session.hpp) does everything in between.
#pragma once
#include "engine/input/input_event.hpp"

namespace engine {

class Runtime;

class FrameHost {
  public:
    virtual ~FrameHost() = default;
    virtual Runtime& runtime() = 0;
    // A platform event since the last frame; it counts in the next one.
    virtual void event(const InputEvent& e) = 0;
    // Runs one frame `dt` seconds after the last. False, without running one, once the run is over (the app
    // quit, a --frames or --seconds limit, a bot whose round is done).
    virtual bool iterate(float dt) = 0;
    // The app went to the background (its window minimised) or came back; a host that cannot stand still
    // ignores it.
    virtual void suspend(bool suspended) { (void)suspended; }
};

}  // namespace engine
