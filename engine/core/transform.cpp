/*
 * Keeps world position and scale as cached values, worked out only when read. A setter changes a
 * local value and marks the subtree stale through the owner's children; the next world read
 * refreshes any stale ancestors first, then this object. Writing a world position reads the
 * parent's world values, so it can refresh ancestors too.
 */
#include "engine/core/transform.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/trace.hpp"

namespace engine {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::mark_subtree_stale() {
    stale_ = true;
    for (SceneObject* c : owner_->children()) c->transform().invalidate();
}

void Transform::refresh() const {
    if (const Transform* p = parent()) {
        // A fresh parent has only fresh ancestors, so the climb stops at the first one.
        if (p->stale_) p->refresh();
        world_scale_ = scale(p->world_scale_, local_scale_);
        world_position_ = p->world_position_ + scale(p->world_scale_, local_position_);
    } else {
        world_scale_ = local_scale_;
        world_position_ = local_position_;
    }
    stale_ = false;
}

Vec3 Transform::position() const {
    if (stale_) refresh();
    return world_position_;
}

void Transform::set_position(Vec3 world) {
    const Transform* p = parent();
    if (!p) {
        local_position_ = world;
        invalidate();
        return;
    }
    // With the parent at x 10 and its world scale 2, world x 16 stores local x 3.
    Vec3 origin = p->position();
    Vec3 s = p->lossy_scale();
    Vec3 d = world - origin;
    // A zero parent scale collapses the axis: any local value gives the same world point, keep 0.
    local_position_ = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
    invalidate();
}

void Transform::set_local_scale(Vec3 s) {
    // The same scale again moves nothing: no invalidation, no trace line.
    if (same_bits(s, local_scale_)) return;
    local_scale_ = s;
    invalidate();
    Trace::scale(*owner_, s);
}

Vec3 Transform::lossy_scale() const {
    if (stale_) refresh();
    return world_scale_;
}

void Transform::translate(Vec3 delta) {
    set_position(position() + delta);
}

}  // namespace engine
