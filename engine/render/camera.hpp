// The orthographic main camera: it shows `ortho_size` world units above and below its position, and as much
// width as the screen's aspect gives. Screen points are pixels, origin top-left, y down; z of a screen point
// is the distance in front of the camera (the camera looks along +z).
#pragma once
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/ray.hpp"

namespace engine {

class Camera : public Component {
public:
    Camera() { wants_frame = false; }
    static Camera* main();  // the first camera on an active object, or nullptr

    float ortho_size = 6.4f;  // half the visible height in world units
    Color background{0.1f, 0.1f, 0.12f, 1};

    float world_height() const { return ortho_size * 2; }
    float world_width() const;  // from the screen's aspect
    Vec3 screen_to_world(Vec3 screen) const;
    Vec3 world_to_screen(Vec3 world) const;  // z: distance in front of the camera
    Ray screen_to_ray(Vec2 screen) const;
    float pixels_per_world_unit() const;
};

}  // namespace engine
