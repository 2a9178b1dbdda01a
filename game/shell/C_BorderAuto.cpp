/*
 * Converts a screen edge to a world x and puts the object there, at creation and then whenever a
 * frame finds another screen size.
 */
#include "game/shell/C_BorderAuto.hpp"

#include <stdexcept>

#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"

void C_BorderAuto::on_create() {
    f_Anchor();
}

void C_BorderAuto::on_frame() {
    // A window or a browser page can change size: the same rule again with the new size.
    if (engine::Screen::width() != m_anchoredW || engine::Screen::height() != m_anchoredH) f_Anchor();
}

void C_BorderAuto::f_Anchor() {
    // Recorded before the early return and the camera check, so on_frame does not come back here
    // every frame until the size changes again.
    m_anchoredW = engine::Screen::width();
    m_anchoredH = engine::Screen::height();
    float screen_x = 0;
    if (me_position == ScreenAnchor::MiddleRight)
        screen_x = static_cast<float>(engine::Screen::width());
    else if (me_position != ScreenAnchor::MiddleLeft)
        return;

    const engine::Camera* cam = engine::Camera::main();
    if (!cam)
        throw std::runtime_error("C_BorderAuto on '" + object().path() + "': the scene has no main camera");
    // On an 800 pixel wide screen MiddleRight converts 800 and MiddleLeft 0.
    const float x = cam->screen_to_world({screen_x, 0, 0}).x;
    const engine::Vec3 p = transform().position();
    transform().set_position({x, p.y, p.z});
}
