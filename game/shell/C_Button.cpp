#include "game/shell/C_Button.hpp"

#include "engine/core/transform.hpp"

engine::Routine C_Button::Click() {
    transform().set_local_scale({m_pressScale, m_pressScale, 1});
    co_await engine::seconds(m_pressTime);
    transform().set_local_scale({1, 1, 1});
    SendButtonClick(me_button);
}
