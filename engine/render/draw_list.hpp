// What a frame draws: the visible sprites in drawing order, in screen pixels, then GUI rectangles and text.
// Backends turn it into pixels; the list is rebuilt into the same storage each frame (no allocation once
// warm).
#pragma once
#include <string>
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
};

struct DrawList {
    Color clear{};
    float pixels_per_unit = 0;  // the camera's screen pixels per world unit; 0 without a camera
    std::vector<DrawSprite> sprites;
    std::vector<DrawGui> gui;
    void reset() {
        sprites.clear();
        gui.clear();
    }
    // Collects the scene's enabled sprite renderers with alpha above 0, seen by the main camera.
    void build_from_scene();

  private:
    std::vector<int> sort_keys_;  // sort order of each sprite while building
};

class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void present(const DrawList& list) = 0;
};

}  // namespace engine
