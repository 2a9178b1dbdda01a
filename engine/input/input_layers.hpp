// SPDX-License-Identifier: MIT
// Who gets the frame's input. What covers the game on a phone (the system's dialogs, a full-screen ad, the
// banner strip) is asked first, top layer first, at the start of every frame, before any component runs and
// whether the app is paused or not. A layer that takes a press, or the Back key, takes it whole for that
// frame: the press from its down to its up, the key in its frame; the layers below do not see it. What no
// layer takes is the game's (engine::Input). Nothing saves and puts back the input.
#pragma once
#include <array>
#include <functional>

#include "engine/input/input.hpp"

namespace engine {

// Bottom to top. The inspector is a developer's panel over everything (the ad inspector); its key goes to it
// alone.
enum class InputLayer : int { game = 0, banner, fullscreen, dialogs, inspector };
constexpr int input_layer_count = 5;

struct InputClaim {
    bool pointer = false;  // a press that goes down in this frame
    bool key = false;      // the Back key of this frame
};

class InputLayers {
  public:
    // What `layer` takes of a frame's input `in`; asked only in a frame with a press going down or a key.
    using Claim = std::function<InputClaim(const InputState& in)>;
    // What the layer does at once with what it took (before the scene's update, also while paused).
    using Handler = std::function<void(const InputState& taken)>;
    // Replaces what a layer above the game claims; an empty claim takes nothing.
    static void set(InputLayer layer, Claim claim, Handler handler = {});
    static void clear();

    // Splits a frame's input over the layers and sets the game's part as engine::Input's state.
    static void route(const InputState& in);
    // The part of the frame's input that went to `layer`: the pointer's flags and the key only when it
    // took them; the position always.
    static const InputState& of(InputLayer layer);
    // The frame's input as it came, before the split.
    static const InputState& whole();
    // Whether a layer above `layer` would take a press at `at` now: what it covers cannot be reached.
    static bool covered(InputLayer layer, Vec2 at);
};

}  // namespace engine
