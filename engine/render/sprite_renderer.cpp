#include "engine/render/sprite_renderer.hpp"

#include "engine/core/trace.hpp"

namespace engine {

void SpriteRenderer::set_sprite(Sprite* s) {
    sprite_ = s;
    if (Trace::enabled()) Trace::sprite(object(), s ? &s->path : nullptr);
}

void SpriteRenderer::set_color(Color c) {
    color_ = c;
    if (Trace::enabled()) Trace::color(object(), c.r, c.g, c.b, c.a);
}

void SpriteRenderer::set_enabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    Trace::enabled(object(), "SpriteRenderer", on);
}

}  // namespace engine
