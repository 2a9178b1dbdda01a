#include "engine/render/sprite_renderer.hpp"

#include "engine/core/trace.hpp"

namespace engine {

// A set to what the renderer already shows changes nothing and is not traced (a walking mob sets its frame
// every step).
void SpriteRenderer::set_sprite(Sprite* s) {
    if (s == sprite_) return;
    sprite_ = s;
    if (Trace::enabled()) Trace::sprite(object(), s ? &s->path : nullptr);
}

void SpriteRenderer::set_color(Color c) {
    if (same_bits(c, color_)) return;
    color_ = c;
    if (Trace::enabled()) Trace::color(object(), c.r, c.g, c.b, c.a);
}

void SpriteRenderer::set_enabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    Trace::enabled(object(), "SpriteRenderer", on);
}

}  // namespace engine
