/*
 * Turns the clock and the state of the scene into pointer input, one call per frame. before_frame
 * runs a phase machine that taps the level button, then sends waiting mobs to their gates or taps
 * walking ones, and ends a while after the finish panel opens or when a time limit runs out. A
 * press and its release go out in separate calls, so m_tapping and m_holding remember which
 * release is still owed. m_actAt carries the reaction delay: during a round, -1 means that nothing
 * to act on has been noticed yet.
 */
#include "game/autoplay/autoplay.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/app/prefs.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera.hpp"
#include "game/play/C_Finger.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Locas.hpp"

// m_buttonName is built from m_level, so m_level has to stay declared before it in the class.
// Without a level the number falls back to 0, which gives "goLev_0".
C_Autoplay::C_Autoplay(double _delay, std::optional<int32_t> _level, bool _inRound)
    : m_delay(_delay < 0 ? 0 : _delay),
      m_level(_level.value_or(0)),
      m_buttonName("goLev_" + std::to_string(m_level)),
      m_phase(_inRound ? Phase::round : Phase::menu) {
    m_summaryLevel = m_level;
    // A round needs -1 here, because with the menu's 0 the first mob would be pressed without any
    // reaction time.
    if (_inRound) m_actAt = -1;
}

bool C_Autoplay::f_ToScreen(engine::Vec3 _world, engine::Vec2& _screen) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    const engine::Vec3 s = cam->world_to_screen(_world);
    _screen = {s.x, s.y};
    return true;
}

bool C_Autoplay::f_PanelOpen() {
    if (!m_finish)
        if (engine::Scene* scene = engine::Scene::current()) m_finish = scene->find_component<C_Finish>();
    return m_finish && m_finish->mh_objFinish && m_finish->mh_objFinish->active_in_hierarchy();
}

// The first match in list order wins. A mob without a matching gate is passed over, so it does not
// hold up the ones behind it.
C_Mob* C_Autoplay::f_PickMob() const {
    for (C_Mob* mob : C_Mobs::mm_mobs)
        if (mob && mob->f_isWaitMoving() && f_GateFor(*mob)) return mob;
    return nullptr;
}

bool C_Autoplay::f_NextDrag(engine::Vec2& _from, engine::Vec2& _to) const {
    C_Mob* mob = f_PickMob();
    C_PointEnd* gate = mob ? f_GateFor(*mob) : nullptr;
    return gate && f_ToScreen(mob->mh_trans->position(), _from) &&
           f_ToScreen(gate->transform().position(), _to);
}

C_Mob* C_Autoplay::f_PickWalking() const {
    for (C_Mob* mob : C_Mobs::mm_mobs)
        if (mob && mob->object().active_self() && mob->m_status >= C_Mob::m_stUp && mob->m_speedBonus == 1)
            return mob;
    return nullptr;
}

// The finger counts only while its object is switched on and m_isHurryShow is set; otherwise a
// leftover m_hurryMob could be taken for a current hint.
C_Mob* C_Autoplay::f_HintedMob() {
    if (!m_finger)
        if (engine::Scene* scene = engine::Scene::current()) m_finger = scene->find_component<C_Finger>();
    if (!m_finger || !m_finger->mh_finderObj || !m_finger->mh_finderObj->active_self()) return nullptr;
    return C_Finger::m_isHurryShow ? C_Finger::m_hurryMob : nullptr;
}

// The road index must have a path in the gate: with two paths, roads 0 and 1 pass and 2 does not.
// A negative index turns into a huge size_t and fails as well.
C_PointEnd* C_Autoplay::f_GateFor(const C_Mob& _mob) const {
    C_Loca* level = C_Locas::mm_locas.empty() ? nullptr : C_Locas::f_GetLocaActive();
    if (!level) return nullptr;
    for (C_PointEnd* gate : level->mmh_pointEnd)
        if (gate && gate->m_idMob == _mob.m_idMob &&
            static_cast<size_t>(_mob.m_indexRoad) < gate->mm_path.size())
            return gate;
    return nullptr;
}

void C_Autoplay::f_Press(engine::InputState& _state, engine::Vec2 _at) {
    _state.pointer_position = _at;
    _state.pointer_down = true;
    _state.pointer_held = true;
}

void C_Autoplay::f_Release(engine::InputState& _state, engine::Vec2 _at) {
    _state.pointer_position = _at;
    _state.pointer_up = true;
    _state.pointer_held = false;
}

void C_Autoplay::before_frame(uint64_t /*frame*/, double t, engine::InputState& state) {
    // The pointer is only touched while the bot uses it, so an input script may tap in between.
    if (m_startedAt < 0) m_startedAt = t;
    if (m_phase != Phase::done && t - m_startedAt >= m_giveUp) {
        m_finished = true;
        m_phase = Phase::done;
    }
    switch (m_phase) {
        case Phase::menu: {
            // A person looks at the menu for a moment before tapping the level.
            if (!m_button)
                if (engine::Scene* scene = engine::Scene::current()) m_button = scene->find(m_buttonName);
            engine::SceneObject* button = m_button;
            if (!button) {
                if (f_PickMob()) {
                    m_phase = Phase::round;  // a round is already shown
                } else if (t - m_startedAt >= m_noButton) {
                    engine::Log::error("autoplay: the menu has no button " + m_buttonName);
                    m_finished = true;
                    m_phase = Phase::done;
                }
                return;
            }
            // 0 means not scheduled yet. A button found at t=1.0 with a delay of 0.4 is pressed at
            // 1.4.
            if (m_actAt == 0) m_actAt = t + m_delay;
            if (t < m_actAt) return;
            if (!f_ToScreen(button->transform().position(), m_pointer)) return;
            f_Press(state, m_pointer);
            m_phase = Phase::pressLevel;
            return;
        }
        case Phase::pressLevel:
            f_Release(state, m_pointer);
            m_actAt = -1;
            m_phase = Phase::round;
            return;
        case Phase::round:
            break;
        case Phase::done:
            return;
    }

    // The owed release goes out before the panel is looked at, so a tap is not left down when the
    // panel opens.
    if (m_tapping) {
        f_Release(state, m_pointer);
        m_tapping = false;
        return;
    }
    // m_finishedAt latches: with the panel first seen at t=40, the bot ends at 41.5 even if the
    // panel has closed by then.
    if (m_finishedAt >= 0 || f_PanelOpen()) {
        if (m_finishedAt < 0) m_finishedAt = t;
        if (m_holding) {
            f_Release(state, m_pointer);
            m_holding = false;
        }
        if (t >= m_finishedAt + m_afterFinish) {
            m_finished = true;
            m_phase = Phase::done;
        }
        return;
    }

    if (!m_holding) {
        // Waiting mobs first; with none to send, hurry a walking one along with a tap.
        C_Mob* mob = f_PickMob();
        C_Mob* walking = nullptr;
        if (!m_followHints) {
            walking = mob ? nullptr : f_PickWalking();
        } else if (C_Mob* hinted = f_HintedMob()) {
            // The finger shows a tap on a walking mob: do as it shows first.
            walking = hinted;
            mob = nullptr;
        } else if (!mob && C_Mob::m_hurryCount >= C_Finger::m_hurryLearned) {
            walking = f_PickWalking();
        }
        if (!mob && !walking) {
            // Forgetting the schedule gives the next target a full reaction delay of its own.
            m_actAt = -1;
            return;
        }
        // Reaction time counts from the moment there is something to do.
        if (m_actAt < 0) m_actAt = t + m_delay;
        if (t < m_actAt) return;
        if (walking) {
            if (!f_ToScreen(walking->mh_trans->position(), m_pointer)) return;
            f_Press(state, m_pointer);
            m_tapping = true;
            m_actAt = -1;
            return;
        }
        if (!f_ToScreen(mob->mh_trans->position(), m_pointer)) return;
        m_mob = mob;
        m_holding = true;
        m_dragFrom = m_pointer;
        m_pressAt = t;
        f_Press(state, m_pointer);
        return;
    }

    // Carrying: the finger glides from the mob to its gate and lets go there after the reaction time.
    C_PointEnd* gate = m_mob ? f_GateFor(*m_mob) : nullptr;
    engine::Vec2 to{};
    // The gate is looked up again in each carrying frame; if none matches any more, the mob is let
    // go where the pointer is and the search starts over.
    if (!gate || !f_ToScreen(gate->transform().position(), to)) {
        f_Release(state, m_pointer);
        m_holding = false;
        m_mob = nullptr;
        m_actAt = -1;
        return;
    }
    // A delay of 0 would divide by zero; the tiny span ends the glide on the next later frame.
    const double span = m_delay > 0 ? m_delay : 1e-9;
    // Pressed at 10.0 with a delay of 0.5, the pointer at 10.2 has k=0.4 and is 40% of the way to
    // the gate.
    const double k = (t - m_pressAt) / span;
    if (k >= 1) {
        m_pointer = to;
        f_Release(state, m_pointer);
        m_holding = false;
        m_mob = nullptr;
        m_actAt = -1;
        return;
    }
    const float f = static_cast<float>(k);
    m_pointer = m_dragFrom + (to - m_dragFrom) * f;
    state.pointer_position = m_pointer;
    state.pointer_held = true;
}

std::string autoplay_summary_line(int32_t _level, uint64_t _frames, double _wallMs) {
    // What the panel showed; a store that refused the write is said, not hidden behind a lower best.
    const int32_t best = std::max(engine::Prefs::get_int(C_Finish::m_keyResult, 0), C_Finish::m_bestShown);
    // The two =no pairs appear only when their flag is false, so an ordinary line ends at wall_ms.
    char line[192];
    std::snprintf(line, sizeof line, "level=%d result=%d best=%d frames=%llu wall_ms=%.0f%s%s", _level,
                  C_Finish::m_countMobsEnd, best, static_cast<unsigned long long>(_frames), _wallMs,
                  C_Finish::m_bestSaved ? "" : " best_saved=no",
                  C_Finish::m_levelBestSaved ? "" : " level_saved=no");
    return line;
}
