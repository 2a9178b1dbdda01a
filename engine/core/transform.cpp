#include "engine/core/transform.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/core/trace.hpp"

namespace engine {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    if (!p) return local_position_;
    return p->position() + scale(p->lossy_scale(), local_position_);
}

void Transform::set_position(Vec3 world) {
    const Transform* p = parent();
    if (!p) {
        local_position_ = world;
        return;
    }
    Vec3 origin = p->position();
    Vec3 s = p->lossy_scale();
    Vec3 d = world - origin;
    // A zero parent scale collapses the axis: any local value gives the same world point, keep 0.
    local_position_ = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::set_local_scale(Vec3 s) {
    local_scale_ = s;
    Trace::scale(*owner_, s);
}

Vec3 Transform::lossy_scale() const {
    const Transform* p = parent();
    return p ? scale(p->lossy_scale(), local_scale_) : local_scale_;
}

void Transform::translate(Vec3 delta) {
    set_position(position() + delta);
}

}  // namespace engine
