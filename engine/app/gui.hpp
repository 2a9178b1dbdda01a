// SPDX-License-Identifier: MIT
// Immediate-mode GUI for on_gui(): labelled buttons in pixel rectangles (origin top-left). A button reports a
// press when the pointer goes up inside it after going down inside it.
#pragma once
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/input/input.hpp"

namespace engine {

class Gui {
  public:
    static bool button(Rect r, std::string_view label);
    // The same with the part of the frame's input a layer over the game took (engine/input/input_layers.hpp).
    static bool button(Rect r, std::string_view label, const InputState& in);
    static void label(Rect r, std::string_view text);
    static void box(Rect r, std::string_view text = {});    // half-transparent
    static void panel(Rect r, std::string_view text = {});  // opaque: nothing behind it shows
};

}  // namespace engine
