// SPDX-License-Identifier: MIT
// The orthographic main camera: it shows `ortho_size` world units above and below its position, and as much
// width as the screen's aspect gives. With `min_width` set, a screen narrower than that width at `ortho_size`
// shows more height instead, so a canvas of min_width x 2 ortho_size is always wholly in view. Screen points
// are pixels, origin top-left, y down; z of a screen point is the distance in front of the camera (the camera
// looks along +z).
#pragma once
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/ray.hpp"

namespace engine {

class Camera : public Component {
  public:
    Camera() { wants_frame = false; }
    static Camera* main();  // the first camera on an active object, or nullptr

    float ortho_size = 6.4f;  // half the visible height in world units (at least)
    float min_width = 0;      // world units always shown across; 0: the width follows the aspect alone
    Color background{0.1f, 0.1f, 0.12f, 1};

    float world_height() const;  // 2 ortho_size, or more on a screen too narrow for min_width
    float world_width() const;   // from the screen's aspect
    Vec3 screen_to_world(Vec3 screen) const;
    Vec3 world_to_screen(Vec3 world) const;  // z: distance in front of the camera
    Ray screen_to_ray(Vec2 screen) const;
    float pixels_per_world_unit() const;
};

}  // namespace engine
