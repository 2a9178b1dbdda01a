#include "game/play/C_Finger.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/app_pause.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/input/input.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_Pause.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Locas.hpp"

namespace {
constexpr double m_timeSlack = 1e-6;  // as the routine clock compares wake times
constexpr float m_arrive = 0.01f;     // the glide ends within this distance of the gate
constexpr float m_fadeAfter = 0.21f;  // seconds into the disappearing before the alpha drops
constexpr float m_fadeAlpha = 0.89f;
constexpr float m_tapDip = 0.22f;  // how far the finger shrinks at each dip of the tap hint
constexpr float m_pi = 3.14159265f;

bool walks_unhurried(const C_Mob& _mob) {
    return _mob.object().active_self() && _mob.m_status >= C_Mob::m_stUp && _mob.m_speedBonus == 1;
}
}  // namespace

void C_Finger::f_Start() {
    f_Stop();
    start_routine("FinderStart", FinderStart());
}

void C_Finger::f_Stop() {
    stop_routine("FinderStart");
    stop_routine("FinderShow");
    stop_routine("FinderHurry");
    m_isHurryShow = false;
    m_hurryMob = nullptr;
    if (!mh_finderObj)
        throw std::runtime_error("C_Finger on " + object().path() + ": mh_finderObj is not set");
    mh_finderObj->set_active(false);
}

void C_Finger::f_Click() {
    m_timeClick = 0;
}

void C_Finger::f_SetAlpha(float _alpha) {
    engine::Color c = mh_finderSpren->color();
    c.a = _alpha;
    mh_finderSpren->set_color(c);
}

bool C_Finger::f_AdUp() {
    // The app is paused exactly while a full-screen ad is up.
    return engine::AppPause::paused();
}

void C_Finger::f_StepAside() {
    // The run keeps its timing (the next hint still waits for it to end); only the finger goes away, since
    // the player is already doing something, or cannot see it under a full-screen ad.
    if (engine::Input::get_pointer_down() || f_AdUp()) mh_finderObj->set_active(false);
}

engine::Routine C_Finger::FinderStart() {
    m_isFinderShow = false;
    m_timeClick = 0;
    m_isHurryShow = false;
    m_timeHurry = 0;
    m_pausesSeen = engine::AppPause::pauses();
    for (;;) {
        // A full-screen ad paused the game meanwhile (nothing here ran under it): the hint under way goes,
        // and the idle time starts again now that the ad has gone.
        if (const uint64_t p = engine::AppPause::pauses(); p != m_pausesSeen) {
            m_pausesSeen = p;
            f_DropHints();
        }
        // The pause panel is open: no hint over it, and the idle time starts again when the round goes on.
        if (C_Pause::m_paused) {
            f_DropHints();
            co_await engine::next_frame();
            continue;
        }
        // Under a full-screen ad nobody watches: the idle time starts again once it has gone.
        if (f_AdUp()) {
            m_timeClick = 0;
            m_timeHurry = 0;
        } else {
            if (!m_isFinderShow) {
                m_timeClick += engine::Time::delta();
                if (m_timeClick > m_idleTime) {
                    m_timeClick = 0;
                    // The move comes first: a tap hint under way gives the finger up to it.
                    if (m_isHurryShow) f_HurryEnd();
                    m_isFinderShow = true;
                    start_routine("FinderShow", FinderShow());
                }
            }
            f_HurryWatch();
        }
        co_await engine::next_frame();
    }
}

engine::Routine C_Finger::FinderShow() {
    m_waiting.clear();
    for (C_Mob* mob : C_Mobs::mm_mobs)
        if (mob && mob->f_isWaitMoving()) m_waiting.push_back(mob);
    if (m_waiting.empty()) {
        m_isFinderShow = false;
        co_return;
    }
    if (!mh_finderObj || !mh_finderTrans || !mh_finderSpren) {
        m_isFinderShow = false;
        throw std::runtime_error("C_Finger on " + object().path() +
                                 ": mh_finderObj, mh_finderTrans or mh_finderSpren is not set");
    }
    C_Mob* mob =
        m_waiting[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(m_waiting.size())))];
    engine::Transform& finger = *mh_finderTrans;
    const engine::Vec3 from = mob->mh_trans->position();
    finger.set_position({from.x, from.y, finger.position().z});
    f_SetAlpha(0);
    finger.set_local_scale({0, 0, 1});
    float t = 0;
    mh_finderObj->set_active(true);

    while (t < 1) {
        t += engine::Time::delta();
        const float v = mac_show.evaluate(t);
        finger.set_local_scale({v, v, 1});
        f_SetAlpha(t);  // ends a little above 1, as the fade below expects
        f_StepAside();
        co_await engine::next_frame();
    }

    // The last gate with the mob's icon wins; without one the finger heads for the origin.
    engine::Vec3 target{0, 0, 0};
    if (C_Loca* level = C_Locas::f_GetLocaActive())
        for (C_PointEnd* gate : level->mmh_pointEnd)
            if (gate && gate->m_idMob == mob->m_idMob) {
                const engine::Vec3 g = gate->transform().position();
                target = {g.x, g.y, finger.position().z};
            }

    for (;;) {
        if (engine::distance(finger.position(), target) > m_arrive) {
            finger.set_position(
                engine::move_towards(finger.position(), target, engine::Time::delta() * m_speed));
            f_StepAside();
            co_await engine::next_frame();
        } else {
            // The rest at the gate steps aside for a press as every other phase does.
            const double wake = engine::Time::time_d() + static_cast<double>(m_rest);
            do {
                f_StepAside();
                co_await engine::next_frame();
            } while (engine::Time::time_d() + m_timeSlack < wake);
            break;
        }
    }

    t = 0;
    do {
        t += engine::Time::delta();
        const float v = mac_hide.evaluate(t);
        finger.set_local_scale({v, v, 1});
        if (t > m_fadeAfter) f_SetAlpha((1 - (t - m_fadeAfter)) * m_fadeAlpha);
        f_StepAside();
        co_await engine::next_frame();
    } while (t < 1);

    f_SetAlpha(0);
    mh_finderObj->set_active(false);
    m_isFinderShow = false;
}

C_Mob* C_Finger::f_HurryCandidate() {
    for (C_Mob* mob : C_Mobs::mm_mobs)
        if (mob && walks_unhurried(*mob)) return mob;
    return nullptr;
}

void C_Finger::f_HurryWatch() {
    if (m_isFinderShow || m_isHurryShow) return;
    if (!mh_finderObj || !mh_finderTrans || !mh_finderSpren) return;
    if (C_Mob::m_hurryCount >= m_hurryLearned) return;  // learned: the tap hint is done for this run
    // The idle time counts only while there is a mob to hurry and the finger is off the glass.
    C_Mob* mob = f_HurryCandidate();
    if (!mob || engine::Input::get_pointer_down() || engine::Input::get_pointer()) {
        m_timeHurry = 0;
        return;
    }
    m_timeHurry += engine::Time::delta();
    if (m_timeHurry <= m_hurryIdle) return;
    m_timeHurry = 0;
    m_isHurryShow = true;
    m_hurryMob = mob;
    start_routine("FinderHurry", FinderHurry(mob));
}

void C_Finger::f_DropHints() {
    stop_routine("FinderShow");
    if (m_isHurryShow) f_HurryEnd();
    if (mh_finderObj) mh_finderObj->set_active(false);
    m_isFinderShow = false;
    m_timeClick = 0;
    m_timeHurry = 0;
}

void C_Finger::f_HurryEnd() {
    stop_routine("FinderHurry");
    f_SetAlpha(0);
    mh_finderObj->set_active(false);
    m_isHurryShow = false;
    m_hurryMob = nullptr;
}

engine::Routine C_Finger::FinderHurry(C_Mob* _mob) {
    // No random draw here: the moves and waves of a round stay the same with or without this hint.
    engine::Transform& finger = *mh_finderTrans;
    auto follow = [&] {
        if (!_mob->object().active_self()) return;
        const engine::Vec3 p = _mob->mh_trans->position();
        finger.set_position({p.x, p.y, finger.position().z});
    };
    follow();
    f_SetAlpha(0);
    finger.set_local_scale({0, 0, 1});
    mh_finderObj->set_active(true);

    float t = 0, v = 0;
    while (t < 1 && walks_unhurried(*_mob)) {
        t += engine::Time::delta();
        v = mac_show.evaluate(t);
        finger.set_local_scale({v, v, 1});
        f_SetAlpha(t);
        follow();
        f_StepAside();
        co_await engine::next_frame();
    }
    // Two dips of the finger onto the mob: the tap.
    for (float k = 0; k < m_tapTime && walks_unhurried(*_mob);) {
        k += engine::Time::delta();
        const float phase = std::fmod(k / (m_tapTime / 2), 1.0f);
        const float s = v * (1 - m_tapDip * std::sin(m_pi * phase));
        finger.set_local_scale({s, s, 1});
        follow();
        f_StepAside();
        co_await engine::next_frame();
    }
    const float alpha = mh_finderSpren->color().a;
    t = 0;
    do {
        t += engine::Time::delta();
        const float h = mac_hide.evaluate(t);
        finger.set_local_scale({h, h, 1});
        if (t > m_fadeAfter) f_SetAlpha(std::min(alpha, 1 - (t - m_fadeAfter)) * m_fadeAlpha);
        follow();
        f_StepAside();
        co_await engine::next_frame();
    } while (t < 1);

    f_SetAlpha(0);
    mh_finderObj->set_active(false);
    m_isHurryShow = false;
    m_hurryMob = nullptr;
}
