// Position and scale of a scene object. There is no rotation in this engine: world position is the parent's
// world position plus the local position scaled by the parent's world scale.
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
    void set_local_position(Vec3 p) { local_position_ = p; }
    Vec3 position() const;  // world
    void set_position(Vec3 world);

    Vec3 local_scale() const { return local_scale_; }
    // Traced as `scale` (a change made by game code); the scene loader sets the field directly.
    void set_local_scale(Vec3 s);
    Vec3 lossy_scale() const;  // world scale through the parents

    // Moves by `delta` along the object's own axes (world units; no rotation, so along the world axes).
    void translate(Vec3 delta);

private:
    friend class SceneLoaderAccess;
    SceneObject* owner_;
    Vec3 local_position_{};
    Vec3 local_scale_{1, 1, 1};
};

}  // namespace engine
