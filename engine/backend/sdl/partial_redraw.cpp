#include "engine/backend/sdl/partial_redraw.hpp"

namespace engine::sdl {

const std::vector<SDL_Rect>& PartialRedraw::draw(const DrawList& list) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(painter_.renderer(), &w, &h);
    rects_.clear();
    // A frame in which nothing moved: the target already shows it, the painter only counts the frame.
    if (damage_.unchanged(list, w, h)) {
        painter_.keep(list);
        return rects_;
    }
    painter_.prepare(list);
    in_parts_.resize(list.sprites.size());
    for (std::size_t i = 0; i < list.sprites.size(); ++i) in_parts_[i] = painter_.one_to_one(list.sprites[i]);
    for (const PixelRect& r : damage_.update(list, in_parts_, w, h)) {
        rects_.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
        painter_.draw_region(list, rects_.back());
    }
    return rects_;
}

}  // namespace engine::sdl
