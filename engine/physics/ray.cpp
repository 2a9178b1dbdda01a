#include "engine/physics/ray.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/component_cache.hpp"
#include "engine/physics/box_collider.hpp"

namespace engine {
namespace {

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

}  // namespace

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float max_distance) {
    Scene* scene = Scene::current();
    if (!scene) return std::nullopt;
    static ComponentCache<BoxCollider> cache;
    std::optional<RaycastHit> best;
    for (BoxCollider* c : cache.get(*scene)) {
        if (!c->enabled || !c->active_in_hierarchy()) continue;
        const Transform& t = c->transform();
        Vec3 s = t.lossy_scale();
        Vec3 centre = t.position() + scale(c->center, s);
        Vec3 half = scale(c->size, s) * 0.5f;
        half = {std::abs(half.x), std::abs(half.y), std::abs(half.z)};
        auto d = enter_distance(ray, centre - half, centre + half);
        if (!d || *d > max_distance) continue;
        // Equal distances keep the first in scene order.
        if (!best || *d < best->distance) best = RaycastHit{c, ray.origin + ray.direction * *d, *d};
    }
    return best;
}

}  // namespace engine
