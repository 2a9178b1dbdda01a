// SPDX-License-Identifier: MIT
// Draws a sprite at its object's world position and scale with a colour (multiplied, alpha in 0..1).
// Lower sort_order draws first; equal orders draw in scene order. A renderer whose alpha is 0 or below is
// not drawn at all (a full-screen transparent cover would cost a whole blend).
#pragma once
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class SpriteRenderer : public Component {
  public:
    SpriteRenderer() { wants_frame = false; }

    Sprite* sprite() const { return sprite_; }
    void set_sprite(Sprite* s);  // traced as `sprite` when it changes
    Color color() const { return color_; }
    void set_color(Color c);    // traced as `color` when it changes
    void set_enabled(bool on);  // traced as `enabled` when it changes

    bool enabled = true;
    int sort_order = 0;
    bool flip_x = false;

    // Fields for the scene loader.
    Sprite* sprite_ = nullptr;
    Color color_{};
};

}  // namespace engine
