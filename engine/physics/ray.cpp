#include "engine/physics/ray.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/component_cache.hpp"
#include "engine/core/context.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine {
namespace {

struct RankedSprites {
    ComponentCache<SpriteRenderer> cache;
};
struct Colliders {
    ComponentCache<BoxCollider> cache;
};

// Slab test: the distance along the ray at which it enters the box, 0 when it starts inside.
std::optional<float> enter_distance(const Ray& ray, Vec3 lo, Vec3 hi) {
    float t_near = 0;
    float t_far = std::numeric_limits<float>::infinity();
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const float a[3] = {lo.x, lo.y, lo.z};
    const float b[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < a[i] || o[i] > b[i]) return std::nullopt;
            continue;
        }
        float t1 = (a[i] - o[i]) / d[i];
        float t2 = (b[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        t_near = std::max(t_near, t1);
        t_far = std::min(t_far, t2);
        if (t_near > t_far) return std::nullopt;
    }
    return t_near;
}

// Colliders whose entry distances differ by less than this stand at the same depth.
constexpr float kSameDepth = 1e-4f;

bool within(const SceneObject* o, const SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

// Where the object's topmost visible sprite (its own or a descendant's) lies in the drawing order: sort
// order first, then scene order, as the draw list sorts. Objects that draw nothing come below all others.
struct DrawRank {
    bool drawn = false;
    int sort_order = 0;
    std::size_t index = 0;
    bool above(const DrawRank& o) const {
        if (drawn != o.drawn) return drawn;
        if (sort_order != o.sort_order) return sort_order > o.sort_order;
        return index > o.index;
    }
};

DrawRank draw_rank(const Scene& scene, const SceneObject& root) {
    ComponentCache<SpriteRenderer>& cache = Context::current().get<RankedSprites>().cache;
    DrawRank best;
    const std::vector<SpriteRenderer*>& all = cache.get(scene);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SpriteRenderer* r = all[i];
        if (!r->enabled || !r->sprite_ || r->color_.a <= 0 || !r->active_in_hierarchy()) continue;
        if (!within(&r->object(), &root)) continue;
        DrawRank here{true, r->sort_order, i};
        if (here.above(best)) best = here;
    }
    return best;
}

}  // namespace

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float max_distance) {
    Scene* scene = Scene::current();
    if (!scene) return std::nullopt;
    ComponentCache<BoxCollider>& cache = Context::current().get<Colliders>().cache;
    std::optional<RaycastHit> best;
    DrawRank best_rank;
    bool ranked = false;  // best_rank is worked out only when two hits share the nearest depth
    for (BoxCollider* c : cache.get(*scene)) {
        if (!c->enabled || !c->active_in_hierarchy()) continue;
        const Transform& t = c->transform();
        Vec3 s = t.lossy_scale();
        Vec3 centre = t.position() + scale(c->center, s);
        Vec3 half = scale(c->size, s) * 0.5f;
        half = {std::abs(half.x), std::abs(half.y), std::abs(half.z)};
        auto d = enter_distance(ray, centre - half, centre + half);
        if (!d || *d > max_distance) continue;
        RaycastHit hit{c, ray.origin + ray.direction * *d, *d};
        if (!best || *d < best->distance - kSameDepth) {
            best = hit;
            ranked = false;
            continue;
        }
        if (*d > best->distance + kSameDepth) continue;
        // The same depth: what is drawn on top is what the player sees under the finger.
        if (!ranked) best_rank = draw_rank(*scene, best->collider->object());
        ranked = true;
        DrawRank rank = draw_rank(*scene, c->object());
        if (rank.above(best_rank)) {
            best = hit;
            best_rank = rank;
        }
    }
    return best;
}

}  // namespace engine
