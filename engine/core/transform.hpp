// SPDX-License-Identifier: MIT
// Position and scale of a scene object. There is no rotation in this engine: world position is the parent's
// world position plus the local position scaled by the parent's world scale. The world values are kept until
// the object's or an ancestor's local values or its parent change (a change marks the subtree), so reading
// them does not walk the parent chain each time.
#pragma once
#include "engine/core/math.hpp"

namespace engine {

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }
    Transform* parent() const;

    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) {
        local_position_ = p;
        invalidate();
    }
    Vec3 position() const;  // world
    void set_position(Vec3 world);

    Vec3 local_scale() const { return local_scale_; }
    // Traced as `scale` (a change made by game code); the scene loader sets the field directly.
    void set_local_scale(Vec3 s);
    Vec3 lossy_scale() const;  // world scale through the parents

    // Moves by `delta` along the object's own axes (world units; no rotation, so along the world axes).
    void translate(Vec3 delta);

    // The world values of this object and its subtree are out of date (a local value or a parent changed).
    void invalidate() {
        if (!stale_) mark_subtree_stale();
    }

  private:
    friend class SceneLoaderAccess;
    void mark_subtree_stale();
    void refresh() const;

    SceneObject* owner_;
    Vec3 local_position_{};
    Vec3 local_scale_{1, 1, 1};
    // Stale implies every descendant is stale too, so marking stops at a stale child.
    mutable bool stale_ = true;
    mutable Vec3 world_position_{};
    mutable Vec3 world_scale_{1, 1, 1};
};

}  // namespace engine
