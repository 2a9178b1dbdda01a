// SPDX-License-Identifier: MIT
// What a frame draws: the visible sprites in drawing order, in screen pixels, then GUI rectangles and text.
// Backends turn it into pixels; the list is rebuilt into the same storage each frame (no allocation once
// warm).
#pragma once
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

struct DrawSprite {
    Sprite* sprite;
    Rect dest;  // pixels
    Color color;
    bool flip_x;
};

struct DrawGui {
    enum class Kind { box, button, label, panel } kind;  // panel: an opaque box
    Rect rect;
    std::string text;
    bool pressed = false;  // a button under a held pointer
    // The pixel size of the item's text: it follows the rectangle's height.
    int text_size() const { return std::clamp(static_cast<int>(std::min(rect.h * 0.45f, 40.0f)), 12, 40); }
    // What the item may draw on: its rectangle, and its text where that reaches past a short one.
    Rect extent() const {
        const float m = static_cast<float>(text_size());
        return Rect{rect.x - 2, rect.y - m, rect.w + 4, rect.h + 3 * m};
    }
};

struct DrawList {
    Color clear{};
    float pixels_per_unit = 0;  // the camera's screen pixels per world unit; 0 without a camera
    std::vector<DrawSprite> sprites;
    std::vector<DrawGui> gui;
    void reset();
    // Adds a GUI item; its text goes into storage an earlier frame left, so a warm list allocates nothing.
    void add_gui(DrawGui::Kind kind, Rect rect, std::string_view text, bool pressed);
    // Collects the scene's enabled sprite renderers with alpha above 0, seen by the main camera.
    void build_from_scene();

  private:
    std::vector<int> sort_keys_;           // sort order of each sprite while building
    std::vector<std::string> spare_text_;  // the text buffers of the last frame's GUI items
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void present(const DrawList& list) = 0;
};

}  // namespace engine
