#include "engine/render/draw_list.hpp"

#include <cmath>

#include "engine/core/component_cache.hpp"
#include "engine/core/context.hpp"
#include "engine/core/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {
namespace {
struct DrawnSprites {
    ComponentCache<SpriteRenderer> cache;
    // The renderers of objects active in the hierarchy, in scene order, made again when the scene's
    // components or its active objects change: a menu keeps most of the round's renderers switched off,
    // and visiting each of them every frame was most of what building its list cost.
    std::vector<SpriteRenderer*> active;
    const Scene* scene = nullptr;
    uint64_t version = 0, activity = 0;

    const std::vector<SpriteRenderer*>& active_in(const Scene& s) {
        const std::vector<SpriteRenderer*>& all = cache.get(s);
        if (&s != scene || s.version() != version || s.activity() != activity) {
            active.clear();
            for (SpriteRenderer* r : all)
                if (r->active_in_hierarchy()) active.push_back(r);
            scene = &s;
            version = s.version();
            activity = s.activity();
        }
        return active;
    }
};
}  // namespace

void DrawList::reset() {
    sprites.clear();
    for (DrawGui& g : gui) spare_text_.push_back(std::move(g.text));
    gui.clear();
}

void DrawList::add_gui(DrawGui::Kind kind, Rect rect, std::string_view text, bool pressed) {
    std::string buffer;
    if (!spare_text_.empty()) {
        buffer = std::move(spare_text_.back());
        spare_text_.pop_back();
    }
    buffer.assign(text);
    gui.push_back(DrawGui{kind, rect, std::move(buffer), pressed});
}

void DrawList::build_from_scene() {
    sprites.clear();
    sort_keys_.clear();
    pixels_per_unit = 0;
    Scene* scene = Scene::current();
    Camera* cam = Camera::main();
    if (!scene || !cam) return;
    clear = cam->background;
    DrawnSprites& drawn = Context::current().get<DrawnSprites>();
    const float ppu = cam->pixels_per_world_unit();
    pixels_per_unit = ppu;
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    for (SpriteRenderer* r : drawn.active_in(*scene)) {
        Sprite* sp = r->sprite_;
        if (!r->enabled || !sp || r->color_.a <= 0) continue;
        const Transform& t = r->transform();
        Vec3 s = t.lossy_scale();
        Vec2 size = sp->world_size();
        float w = size.x * std::abs(s.x), h = size.y * std::abs(s.y);
        // A mirrored sprite mirrors around its pivot.
        bool mirrored = s.x < 0;
        float px = mirrored ? 1 - sp->pivot.x : sp->pivot.x;
        float py = s.y < 0 ? 1 - sp->pivot.y : sp->pivot.y;
        Vec3 pos = t.position();
        Vec3 top_left = cam->world_to_screen({pos.x - px * w, pos.y + (1 - py) * h, pos.z});
        Rect dest{top_left.x, top_left.y, w * ppu, h * ppu};
        if (dest.w <= 0 || dest.h <= 0 || dest.x >= sw || dest.y >= sh || dest.x + dest.w <= 0 ||
            dest.y + dest.h <= 0)
            continue;
        sprites.push_back({sp, dest, r->color_, r->flip_x != mirrored});
        sort_keys_.push_back(r->sort_order);
    }
    // Insertion sort: stable, allocation free, and near linear for the mostly ordered lists scenes give.
    for (std::size_t i = 1; i < sprites.size(); ++i) {
        int key = sort_keys_[i];
        DrawSprite item = sprites[i];
        std::size_t j = i;
        while (j > 0 && sort_keys_[j - 1] > key) {
            sort_keys_[j] = sort_keys_[j - 1];
            sprites[j] = sprites[j - 1];
            --j;
        }
        sort_keys_[j] = key;
        sprites[j] = item;
    }
}

}  // namespace engine
