/*
 * Shows the pressed scale for 0.13 s, then raises the click, unless hiding the button ends the
 * press first.
 */
#include "game/shell/C_Button.hpp"

#include "engine/core/transform.hpp"

engine::Routine C_Button::Click() {
    ++m_pressing;
    transform().set_local_scale({m_pressScale, m_pressScale, 1});
    co_await engine::seconds(m_pressTime);
    --m_pressing;
    transform().set_local_scale({1, 1, 1});
    SendButtonClick(me_button);
}

void C_Button::on_disable() {
    if (m_pressing == 0) return;
    // A run that was cut short never reaches its own decrement.
    m_pressing = 0;
    transform().set_local_scale({1, 1, 1});
}
