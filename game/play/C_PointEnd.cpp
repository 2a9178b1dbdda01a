/*
 * Puts a mob's icon on a gate and pulses a highlight over it while that mob is selected. f_SetIcon
 * comes first, as the highlight sprite is looked up by the id it stores. The pulse is a routine
 * steered by m_isOpacity: 1 brightens, -1 fades and 0 ends it.
 */
#include "game/play/C_PointEnd.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/scene_object.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"

namespace {
[[noreturn]] void fault(const engine::Component& c, const char* what) {
    throw std::runtime_error("C_PointEnd on " + c.object().path() + ": " + what);
}
}  // namespace

void C_PointEnd::f_SetIcon(int32_t _idMob) {
    if (_idMob < 0 || static_cast<size_t>(_idMob) >= C_Mobs::mm_mobs.size() || !C_Mobs::mm_mobs[_idMob])
        fault(*this, "no mob with that id");
    C_Mob& mob = *C_Mobs::mm_mobs[_idMob];
    if (!mh_spRen) fault(*this, "mh_spRen is not set");
    if (mob.mm_animeV.empty()) fault(*this, "the mob has no vertical walking frames for its icon");
    m_indexPos = 0;
    m_idMob = _idMob;
    mh_spRen->set_sprite(mob.mm_animeV[0]);
}

void C_PointEnd::f_OpacityStop() {
    m_isOpacity = 0;
    stop_routine("OpacityStart");
    if (mh_spRenOpacity) mh_spRenOpacity->set_enabled(false);
}

// Clears the flag without stopping the routine by name; should the loop resume, it ends at its own
// test.
void C_PointEnd::on_disable() {
    m_isOpacity = 0;
    if (mh_spRenOpacity) mh_spRenOpacity->set_enabled(false);
}

void C_PointEnd::f_OpacityStart() {
    // Stops a pulse still running, so that two never change the same alpha.
    f_OpacityStop();
    start_routine("OpacityStart", OpacityStart());
}

engine::Routine C_PointEnd::OpacityStart() {
    if (!mh_spRenOpacity) fault(*this, "mh_spRenOpacity is not set");
    if (m_idMob < 0 || static_cast<size_t>(m_idMob) >= C_Mobs::mm_mobsOpacity.size())
        fault(*this, "no highlight sprite for its mob id");
    engine::SpriteRenderer& ren = *mh_spRenOpacity;
    ren.set_sprite(C_Mobs::mm_mobsOpacity[m_idMob]);
    // Only the alpha is replaced; the renderer keeps its tint.
    engine::Color c = ren.color();
    c.a = m_alphaStart;
    ren.set_color(c);
    ren.set_enabled(true);
    m_isOpacity = 1;
    while (m_isOpacity != 0) {
        // Unclamped on purpose: the swing turns one frame after passing a bound.
        c = ren.color();
        // Alpha moves by 1 per second of game time, so a swing of 0.5 takes half a second.
        if (m_isOpacity > 0) {
            c.a += engine::Time::delta();
            if (c.a >= m_alphaHigh) m_isOpacity = -1;
        } else {
            c.a -= engine::Time::delta();
            if (c.a < m_alphaLow) m_isOpacity = 1;
        }
        ren.set_color(c);
        co_await engine::next_frame();
    }
}
