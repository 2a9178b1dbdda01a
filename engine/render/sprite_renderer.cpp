#include "engine/render/sprite_renderer.hpp"

#include "engine/core/trace.hpp"

namespace engine {

void SpriteRenderer::set_sprite(Sprite* s) {
    sprite_ = s;
    if (Trace::enabled()) Trace::sprite(object(), s ? &s->path : nullptr);
}

}  // namespace engine
