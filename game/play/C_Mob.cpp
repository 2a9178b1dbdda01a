/*
 * Drives one mob as a state machine stepped once per frame. f_Show starts the walk-in, passing the
 * end height makes the mob wait, f_ClickDownMob selects it, and f_ClickUpPoint copies the gate's
 * path and starts the first leg. From there on_frame moves it along one axis until the leg's bound
 * is passed, and f_SetForward picks the next leg or, after the last, parks the mob and reports it
 * to C_Mobs. The selection is one static pointer shared by the mobs. f_Init has to run first, as
 * gates are matched by the id it reads.
 */
#include "game/play/C_Mob.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/scene_object.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_GateFx.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_Pause.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/numbered.hpp"

namespace {
[[noreturn]] void fault(const engine::Component& c, const std::string& what) {
    throw std::runtime_error("C_Mob on " + c.object().path() + ": " + what);
}

// Sounds of the table in C_Audio.
constexpr int32_t m_soundSelect = 2;
constexpr int32_t m_soundMiss = 3;
constexpr int32_t m_soundDispatch = 6;  // + the gate's mob id
}  // namespace

void C_Mob::f_Init() {
    const std::string& name = object().name();
    int32_t id = 0;
    if (!parse_number_name(name, id)) fault(*this, "the name \"" + name + "\" is not a mob id");
    m_idMob = id;
    // The mobs step in id order wherever the file puts them, so a wave's lines come in the same order.
    if (id >= 0) set_update_rank(id);
    f_Hide();
}

void C_Mob::f_Hide() {
    object().set_active(false);
}

void C_Mob::f_Show(float _posStartX, float _posEndY, int32_t _indexRoad) {
    if (!mh_trans || !mh_boxCollider || !mh_spRenIcon)
        fault(*this, "mh_trans, mh_boxCollider or mh_spRenIcon is not set");
    // Chooses which of the gate's paths f_ClickUpPoint takes, so it must be the index of the start
    // point the mob stands under.
    m_indexRoad = _indexRoad;
    m_speedBonus = 1;
    // Off until the walk-in ends; on_frame turns it on together with m_stWait.
    mh_boxCollider->set_enabled(false);
    engine::Vec3 p = mh_trans->position();
    mh_trans->set_position({_posStartX, m_posStartY, p.z});
    m_posEndY = _posEndY;
    mc_mobSel = nullptr;
    f_AnimeDefoltNewForword(1);
    m_status = m_stWalkIn;
    object().set_active(true);
}

bool C_Mob::f_isWaitMoving() const {
    return object().active_self() && m_status == m_stWait;
}

void C_Mob::on_frame() {
    if (C_Pause::m_paused) return;  // the round stands still under the pause panel
    const float dt = engine::Time::delta();
    switch (m_status) {
        case m_stWalkIn: {
            mh_trans->translate({0, -m_speedWalkIn * dt, 0});
            // The position is not set back to m_posEndY, so the mob waits up to one frame's step
            // below it.
            if (mh_trans->position().y < m_posEndY) {
                m_status = m_stWait;
                mh_boxCollider->set_enabled(true);
                f_AnimeDefoltNewForword(1);
            } else {
                f_AnimeClipNext_V();
            }
            return;
        }
        case m_stUp:
        case m_stLeft:
        case m_stDown:
        case m_stRight: {
            // In a frame of 0.02 s a mob covers 0.011 units, or about 0.041 once hurried by the
            // 3.77 bonus.
            const float step = m_speedPath * dt * m_speedBonus;
            switch (m_status) {
                case m_stUp:
                    mh_trans->translate({0, step, 0});
                    break;
                case m_stLeft:
                    mh_trans->translate({-step, 0, 0});
                    break;
                case m_stDown:
                    mh_trans->translate({0, -step, 0});
                    break;
                default:
                    mh_trans->translate({step, 0, 0});
                    break;
            }
            if (m_status == m_stUp || m_status == m_stDown)
                f_AnimeClipNext_V();
            else
                f_AnimeClipNext_H();
            const engine::Vec3 p = mh_trans->position();
            // The index is in range here: f_SetForward leaves the walking states as soon as it
            // reaches the end of the path. The bound is a world y on vertical legs and a world x
            // on horizontal ones.
            const float point = mce_PathPoint[static_cast<size_t>(m_indexPosPath)].m_point;
            bool passed = false;
            switch (m_status) {
                case m_stUp:
                    passed = p.y > point;
                    break;
                case m_stLeft:
                    passed = p.x < point;
                    break;
                case m_stDown:
                    passed = p.y < point;
                    break;
                default:
                    passed = p.x > point;
                    break;
            }
            // At most one leg ends per frame, and the small overshoot is carried into the next leg
            // rather than corrected.
            if (passed) {
                m_indexPosPath += 1;
                f_SetForward();
            }
            return;
        }
        default:
            return;
    }
}

// Reads m_indexPosPath, which the caller has set beforehand. An index past the last point, or an
// empty path, counts as arrival.
void C_Mob::f_SetForward() {
    if (static_cast<size_t>(m_indexPosPath) < mce_PathPoint.size()) {
        switch (mce_PathPoint[static_cast<size_t>(m_indexPosPath)].m_forward) {
            case CE_PathPoint::m_up:
                f_AnimeDefoltNewForword(1);
                m_status = m_stUp;
                break;
            case CE_PathPoint::m_left:
                f_AnimeDefoltNewForword(1);
                m_status = m_stLeft;
                break;
            case CE_PathPoint::m_down:
                f_AnimeDefoltNewForword(1);
                m_status = m_stDown;
                break;
            case CE_PathPoint::m_right:
                f_AnimeDefoltNewForword(-1);
                m_status = m_stRight;
                break;
            default:
                break;  // no direction: keep going as before and test this leg with that test
        }
        return;
    }
    m_status = m_stIdle;
    // Taken before the mob is parked, since the burst belongs where the path ended and not at the
    // parking place.
    engine::Vec3 p = mh_trans->position();
    mh_trans->set_position({0, m_posStartY, p.z});
    object().set_active(false);
    // The mob is already inactive here, so f_CountSent counts it once, as arrived, and not as
    // walking too.
    C_Mobs::f_MobEnd();
    C_GateFx::f_Arrive(p);  // where the path ended: in its gate
}

// Restarts the frame cycle and mirrors the icon: the horizontal frames face left, so a scale of -1
// turns them right. The sprite itself stays until the next frame change.
void C_Mob::f_AnimeDefoltNewForword(float _scaleX) {
    m_clipIndex = 0;
    m_clipTime = 0;
    mh_spRenIcon->transform().set_local_scale({_scaleX, 1, 1});
}

void C_Mob::f_AnimeClipNext_V() {
    f_AnimeClipNext(mm_animeV);
}
void C_Mob::f_AnimeClipNext_H() {
    f_AnimeClipNext(mm_animeH);
}

void C_Mob::f_AnimeClipNext(const std::vector<engine::Sprite*>& _anime) {
    m_clipTime += engine::Time::delta();
    if (m_clipTime > m_test) {
        // One frame per call at most; a longer remainder is worked off over the next calls.
        m_clipTime -= m_test;
        // Signed, so that an empty list gives -1 in the test below and the index falls to 0
        // instead of growing. Four frames run 0, 1, 2, 3, 0.
        const int32_t count = static_cast<int32_t>(_anime.size());
        m_clipIndex = m_clipIndex < count - 1 ? m_clipIndex + 1 : 0;
        if (count > 0) mh_spRenIcon->set_sprite(_anime[static_cast<size_t>(m_clipIndex)]);
    }
}

// A press selects a waiting mob and hurries a walking one; during the walk-in or while idle it
// does nothing.
void C_Mob::f_ClickDownMob() {
    if (m_status == m_stWait) {
        // The mob that loses the selection gets its collider back, so that it can be pressed
        // again.
        if (mc_mobSel && mc_mobSel->mh_boxCollider) mc_mobSel->mh_boxCollider->set_enabled(true);
        mc_mobSel = this;
        C_Events::SendMobSelectOK(m_idMob);
        C_Audio::f_PlaySound(m_soundSelect);
    } else if (m_status >= 3) {
        // Counts the first press of a walk only: afterwards the bonus equals m_bonus exactly,
        // until f_Show resets it to 1.
        if (m_speedBonus != m_bonus) ++m_hurryCount;
        m_speedBonus = m_bonus;
    }
}

void C_Mob::f_ClickUpPoint(C_PointEnd& _pointEnd) {
    // A wrong gate leaves the selection and the waiting state as they are, so the player can try
    // another gate.
    if (_pointEnd.m_idMob != m_idMob) {
        C_Audio::f_PlaySound(m_soundMiss);
        C_GateFx::f_Miss(_pointEnd);
        return;
    }
    if (m_indexRoad < 0 || static_cast<size_t>(m_indexRoad) >= _pointEnd.mm_path.size())
        throw std::runtime_error("C_PointEnd on " + _pointEnd.object().path() + ": no path for start point " +
                                 std::to_string(m_indexRoad));
    const int32_t idGate = _pointEnd.m_idMob;
    // A copy, so the walk does not depend on the gate's own list once it has begun.
    mce_PathPoint = _pointEnd.mm_path[static_cast<size_t>(m_indexRoad)].mm_pathPoint;
    mc_mobSel = nullptr;
    m_indexPosPath = 0;
    f_SetForward();
    // Each mob id has its own sound: id 3 plays number 9 of the table.
    C_Audio::f_PlaySound(m_soundDispatch + idGate);
    C_Events::SendMobSelectNONE();
}
