#include "game/shell/C_Fader.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/clock.hpp"

C_Fader::~C_Fader() {
    // The static must not outlive the scene that owns the object. A fader dropped by a load that failed
    // was never created, nor attached to an object.
    if (created() && m_objThis == &object()) m_objThis = nullptr;
}

void C_Fader::on_create() {
    m_objThis = &object();
    m_objThis->set_active(false);
}

void C_Fader::f_Start(C_Enums::Scena _nextScena) {
    if (!m_objThis) throw std::runtime_error("C_Fader: the scene has no fader to start");
    m_objThis->set_active(true);
    m_nextScena = _nextScena;
    m_step = 0;
    m_isOn = true;
}

void C_Fader::f_SetAlpha(float _alpha) {
    if (!m_spRen) throw std::runtime_error("C_Fader on '" + object().path() + "' has no cover (m_spRen)");
    engine::Color c = m_spRen->color();
    c.a = _alpha;  // unclamped: the switch happens at the first alpha above 1
    m_spRen->set_color(c);
}

void C_Fader::on_frame() {
    const float dt = engine::Time::delta();
    if (m_isOn) {
        m_step += dt * m_speed;
        f_SetAlpha(m_step);
        if (m_step > 1) {
            // Handlers may restart the fader; the flag is cleared only after they have all returned.
            E_NextScena.send(m_nextScena);
            m_isOn = false;
        }
    } else {
        m_step -= dt * m_speed;
        f_SetAlpha(m_step);
        if (m_step <= 0) m_objThis->set_active(false);
    }
}
