/*
 * Runs a round as a routine that lays out waves of mobs until the time is up, then waits for the
 * last wave and opens the finish panel. f_Init must fill the registry before f_Show starts
 * MobsPull. The link between the routine and the mobs is the static m_isPull: laying out a wave
 * raises it, f_MobEnd lowers it for each mob that leaves, and zero lets the routine go on. The
 * selection events, held from f_Show to f_Hide, light or darken the gates of the active level.
 */
#include "game/play/C_Mobs.hpp"

#include <stdexcept>
#include <string>

#include "engine/app/resources.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/input.hpp"
#include "game/play/C_Finger.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Pause.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/C_Locas.hpp"
#include "game/shell/numbered.hpp"

namespace {
[[noreturn]] void fault(const engine::SceneObject& o, const std::string& what) {
    throw std::runtime_error("mob " + o.path() + ": " + what);
}

C_Loca& active_level() {
    C_Loca* level = C_Locas::f_GetLocaActive();
    if (!level) throw std::runtime_error("C_Mobs: no level is selected");
    return *level;
}
}  // namespace

C_Mobs::~C_Mobs() {
    f_Unsubscribe();
    // The registry points into this scene's objects; a later scene must not see them.
    mm_mobs.clear();
    mm_mobsOpacity.clear();
    m_isPull = 0;
}

void C_Mobs::f_Init() {
    m_isPull = 0;
    engine::Scene* scene = engine::Scene::current();
    if (!scene) throw std::runtime_error("C_Mobs: no scene");
    std::vector<engine::SceneObject*> found = scene->find_with_tag("m");
    order_by_number(found);
    const size_t n = found.size();
    // As many slots as mobs: with ids in range and none given twice, every slot is filled once the
    // loop is through, so later code can index by id.
    mm_mobs.assign(n, nullptr);
    mm_mobsOpacity.assign(n, nullptr);
    for (engine::SceneObject* o : found) {
        C_Mob* mob = o->get_component<C_Mob>();
        if (!mob) fault(*o, "tagged \"m\" without C_Mob");
        mob->f_Init();
        const int32_t id = mob->m_idMob;
        if (id < 0 || static_cast<size_t>(id) >= n)
            fault(*o, "id " + std::to_string(id) + " is out of range 0 ... " + std::to_string(n - 1));
        if (mm_mobs[id]) fault(*o, "id " + std::to_string(id) + " is given twice");
        mm_mobs[id] = mob;
        mm_mobsOpacity[id] = engine::Resources::sprite("Mobs/" + std::to_string(id) + "/v_s");
    }
}

void C_Mobs::f_Show() {
    // Replay shows the pool again without hiding it first: the handlers are held once, not once per round,
    // or a long session would call each a hundred times a press.
    f_Unsubscribe();
    C_Events::E_MobSelectOK.subscribe(C_Events::MobSelectOK::Handler::bind<&C_Mobs::OnMobSelectOK>(this));
    C_Events::E_MobSelectNONE.subscribe(
        C_Events::MobSelectNONE::Handler::bind<&C_Mobs::OnMobSelectNONE>(this));
    if (mc_finder) mc_finder->f_Start();
    C_Finish::m_countMobsEnd = 0;
    start_routine("MobsPull", MobsPull());
}

void C_Mobs::f_Unsubscribe() {
    C_Events::E_MobSelectOK.unsubscribe(C_Events::MobSelectOK::Handler::bind<&C_Mobs::OnMobSelectOK>(this));
    C_Events::E_MobSelectNONE.unsubscribe(
        C_Events::MobSelectNONE::Handler::bind<&C_Mobs::OnMobSelectNONE>(this));
}

// m_isPull keeps its value here; MobsPull sets it to zero when the next round starts.
void C_Mobs::f_Hide() {
    f_Unsubscribe();
    if (mc_finder) mc_finder->f_Stop();
    stop_routine("MobsPull");
    for (C_Mob* mob : mm_mobs)
        if (mob) mob->f_Hide();
}

engine::Routine C_Mobs::MobsPull() {
    m_isPull = 0;
    double end = engine::Time::time_d() + m_roundTime;
    m_timeEnd = end;
    while (end > engine::Time::time_d()) {
        // Each paused frame moves the end back by its own length: 2 s under the panel turn an end
        // at 134 into 136.
        if (C_Pause::m_paused) {
            // The pause panel is open: the clock to the last wave stands still with the round.
            end += engine::Time::delta();
            m_timeEnd = end;
            co_await engine::next_frame();
            continue;
        }
        // A new wave waits until the whole previous one has left. One laid out just before the end
        // still plays to its finish, so a round can outlast m_roundTime.
        if (m_isPull == 0) {
            f_GenerationMobsInScena();
            if (mc_finder) mc_finder->f_Click();
        } else if (engine::Input::get_pointer_down()) {
            if (mc_finder) mc_finder->f_Click();
        }
        co_await engine::next_frame();
    }
    // Paused in the frame the last mob left, the round closes once the player resumes, not under the panel.
    while (m_isPull > 0 || C_Pause::m_paused) co_await engine::next_frame();
    f_isFinishShow();
}

void C_Mobs::f_GenerationMobsInScena() {
    C_Loca& level = active_level();
    const size_t gates = level.mmh_pointEnd.size();
    const size_t starts = level.mmh_pointStart.size();
    m_list.clear();
    for (int32_t id = 0; id < static_cast<int32_t>(mm_mobs.size()); ++id) m_list.push_back(id);
    // At least one kind is always dropped, so a wave shows an icon without its mob.
    do {
        if (m_list.empty()) break;
        // Erasing keeps the rest in ascending order, so chance decides which kinds appear, while
        // the lower ids take the earlier gates. Six mobs and four gates drop two; four mobs and
        // four gates still drop one.
        m_list.erase(m_list.begin() + engine::Random::range(0, static_cast<int32_t>(m_list.size())));
    } while (m_list.size() > gates);
    for (size_t i = 0; i < m_list.size(); ++i) {
        C_PointEnd* gate = level.mmh_pointEnd[i];
        if (!gate)
            throw std::runtime_error("level " + level.object().path() + ": gate " + std::to_string(i) +
                                     " is not set");
        gate->f_SetIcon(m_list[i]);
    }
    // Goes on with the list that filled the gates, so each mob shown has its icon on one of them.
    // Four icons and two start points leave two mobs.
    do {
        if (m_list.empty()) break;
        m_list.erase(m_list.begin() + engine::Random::range(0, static_cast<int32_t>(m_list.size())));
    } while (m_list.size() > starts);
    for (size_t i = 0; i < m_list.size(); ++i) {
        engine::Transform* start = level.mmh_pointStart[i];
        C_Mob* mob = mm_mobs[static_cast<size_t>(m_list[i])];
        if (!start)
            throw std::runtime_error("level " + level.object().path() + ": start point " + std::to_string(i) +
                                     " is not set");
        const engine::Vec3 p = start->position();
        // The start point's index goes along as the road, by which the gate later picks the
        // matching path.
        mob->f_Show(p.x, p.y, static_cast<int32_t>(i));
        m_isPull += 1;
    }
}

// Called once for each mob that finishes its path. When the wave's count reaches zero, MobsPull
// lays out the next wave or closes the round.
void C_Mobs::f_MobEnd() {
    C_Finish::m_countMobsEnd += 1;
    m_isPull -= 1;
}

void C_Mobs::f_isFinishShow() {
    if (!mc_finish || !mc_finish->mh_objFinish)
        throw std::runtime_error("C_Mobs on " + object().path() + ": mc_finish is not set");
    // A panel that is already open is not shown a second time.
    if (!mc_finish->mh_objFinish->active_self()) mc_finish->f_FinishShow();
}

// One pass lights the matching gate and darkens the others, so changing the selection needs no
// separate clearing.
void C_Mobs::OnMobSelectOK(int32_t _idMob) {
    for (C_PointEnd* gate : active_level().mmh_pointEnd) {
        if (!gate) continue;
        if (gate->m_idMob == _idMob)
            gate->f_OpacityStart();
        else
            gate->f_OpacityStop();
    }
}

// A selection outside the level list means no round and gives false, where active_level would
// throw; the HUD and the pause button ask this every frame.
bool C_Mobs::f_isRoundShown() {
    const int32_t k = C_Locas::m_locaSel;
    if (k < 0 || static_cast<size_t>(k) >= C_Locas::mm_locas.size()) return false;
    const C_Loca* level = C_Locas::mm_locas[static_cast<size_t>(k)];
    return level && level->active_in_hierarchy();
}

int32_t C_Mobs::f_CountSent() {
    int32_t walking = 0;
    // The walking states start at m_stUp, above idle, walk-in and wait. The active test matters
    // because f_Hide leaves m_status alone, so a mob hidden on its way would still look like a
    // walking one. Five arrived and two walking give 7.
    for (C_Mob* mob : mm_mobs)
        if (mob && mob->object().active_self() && mob->m_status >= C_Mob::m_stUp) ++walking;
    return C_Finish::m_countMobsEnd + walking;
}

void C_Mobs::OnMobSelectNONE() {
    for (C_PointEnd* gate : active_level().mmh_pointEnd)
        if (gate) gate->f_OpacityStop();
}
