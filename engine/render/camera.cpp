/*
 * Finds the scene's main camera and converts between screen pixels and world units. The world
 * height is the base: the width, the scale and both conversions follow from it and the current
 * screen size. None of these is stored, so a resize counts from the next call.
 */
#include "engine/render/camera.hpp"

#include <algorithm>

#include "engine/core/component_cache.hpp"
#include "engine/core/context.hpp"
#include "engine/core/screen.hpp"

namespace engine {
namespace {
struct Cameras {
    ComponentCache<Camera> cache;
};
}  // namespace

Camera* Camera::main() {
    Scene* scene = Scene::current();
    if (!scene) return nullptr;
    for (Camera* c : Context::current().get<Cameras>(HotState::cameras).cache.get(*scene))
        if (c->active_in_hierarchy()) return c;
    return nullptr;
}

float Camera::world_height() const {
    const float h = ortho_size * 2;
    const float w = static_cast<float>(Screen::width());
    if (min_width <= 0 || w <= 0) return h;
    // With min_width 8 and ortho_size 6.4, a 500 x 1000 screen needs 8 * 1000 / 500 = 16 units of
    // height, which beats 12.8.
    return std::max(h, min_width * static_cast<float>(Screen::height()) / w);
}

float Camera::world_width() const {
    float h = static_cast<float>(Screen::height());
    return h > 0 ? world_height() * static_cast<float>(Screen::width()) / h : 0.0f;
}

float Camera::pixels_per_world_unit() const {
    const float h = world_height();
    return h > 0 ? static_cast<float>(Screen::height()) / h : 1.0f;
}

Vec3 Camera::screen_to_world(Vec3 screen) const {
    Vec3 p = transform().position();
    float ppu = pixels_per_world_unit();
    // Screen y runs down and world y up, so y is subtracted from the middle: at 100 pixels a unit
    // on a height of 1280, y 340 is (640 - 340) / 100 = 3 units above the camera.
    return {p.x + (screen.x - Screen::width() * 0.5f) / ppu, p.y + (Screen::height() * 0.5f - screen.y) / ppu,
            p.z + screen.z};
}

Vec3 Camera::world_to_screen(Vec3 world) const {
    Vec3 p = transform().position();
    float ppu = pixels_per_world_unit();
    return {Screen::width() * 0.5f + (world.x - p.x) * ppu, Screen::height() * 0.5f - (world.y - p.y) * ppu,
            world.z - p.z};
}

Ray Camera::screen_to_ray(Vec2 screen) const {
    // The ray starts at the camera's own depth, so hit distances count from the camera; only the
    // origin varies, as the view is orthographic.
    return Ray{screen_to_world({screen.x, screen.y, 0}), {0, 0, 1}};
}

}  // namespace engine
