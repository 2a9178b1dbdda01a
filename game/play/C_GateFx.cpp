/*
 * Keeps two pools of scene objects as short-lived signs: f_Miss blinks one at a gate, f_Arrive
 * shows one at a point and plays a sound. Both static calls reach the pools through mc_this, so
 * they do nothing until on_create has run. A call stamps a slot with its start time, and on_frame
 * switches the sign by its age; a negative since marks a free slot.
 */
#include "game/play/C_GateFx.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/transform.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_PointEnd.hpp"

C_GateFx::~C_GateFx() {
    // A newer instance may have taken mc_this over, and its pointer must survive this one.
    if (mc_this == this) mc_this = nullptr;
}

void C_GateFx::on_create() {
    mc_this = this;
    m_flash.clear();
    m_burst.clear();
    // Null entries are dropped here, so the other methods use obj unchecked.
    for (engine::SceneObject* o : mmh_flash)
        if (o) m_flash.push_back({o, -1});
    for (engine::SceneObject* o : mmh_burst)
        if (o) m_burst.push_back({o, -1});
    f_HideAll();
}

void C_GateFx::f_HideAll() {
    for (auto* slots : {&m_flash, &m_burst})
        for (Sign& s : *slots) {
            s.since = -1;
            s.obj->set_active(false);
        }
}

void C_GateFx::f_Place(std::vector<Sign>& _slots, engine::Vec3 _at) {
    if (_slots.empty()) return;
    // A free sign, else the one shown longest ago.
    Sign* pick = &_slots[0];
    for (Sign& s : _slots) {
        if (s.since < 0) {
            pick = &s;
            break;
        }
        if (s.since < pick->since) pick = &s;
    }
    // The sign keeps its own z; only x and y move.
    const engine::Vec3 z = pick->obj->transform().position();
    pick->obj->transform().set_position({_at.x, _at.y, z.z});
    pick->since = engine::Time::time_d();
    pick->obj->set_active(true);
}

void C_GateFx::f_Miss(const C_PointEnd& _gate) {
    if (mc_this) mc_this->f_Place(mc_this->m_flash, _gate.transform().position());
}

void C_GateFx::f_Arrive(engine::Vec3 _at) {
    if (!mc_this) return;
    mc_this->f_Place(mc_this->m_burst, _at);
    if (C_Audio::au_sound) C_Audio::f_PlaySound(m_soundArrive);
}

void C_GateFx::on_frame() {
    if (!C_Mobs::f_isRoundShown()) {
        for (auto* slots : {&m_flash, &m_burst})
            for (Sign& s : *slots)
                if (s.since >= 0) {
                    s.since = -1;
                    s.obj->set_active(false);
                }
        return;
    }
    const double now = engine::Time::time_d();
    for (Sign& s : m_flash) {
        if (s.since < 0) continue;
        const double t = now - s.since;
        // Lit, dark, lit, then free: with 0.2 on and 0.1 off, dark from 0.2 to 0.3 and done at
        // 0.5. In the gap since stays set, so f_Place still counts the slot as taken.
        if (t >= 2 * m_flashOn + m_flashOff) {
            s.since = -1;
            s.obj->set_active(false);
        } else {
            s.obj->set_active(t < m_flashOn || t >= m_flashOn + m_flashOff);
        }
    }
    for (Sign& s : m_burst)
        if (s.since >= 0 && now - s.since >= m_burstTime) {
            s.since = -1;
            s.obj->set_active(false);
        }
}
