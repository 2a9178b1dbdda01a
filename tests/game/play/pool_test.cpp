// SPDX-License-Identifier: MIT
// Waves: which gates get which icons, which mobs come out, and when the round closes.
#include <algorithm>
#include <set>

#include "play_world.hpp"

using namespace play_test;

namespace {

struct WaveCase {
    // Becomes part of the test's name, for which GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    int mobs;
    int gates;
    int starts;
};

// Empty on purpose: every seed needs a fresh World, so the test builds its own instead of sharing
// one from the fixture.
class WaveLayout : public ::testing::TestWithParam<WaveCase> {};

Layout layout_of(const WaveCase& c) {
    Layout l;
    l.mobs = c.mobs;
    l.gates.clear();
    for (int g = 0; g < c.gates; ++g) l.gates.push_back({-3.0f + 1.2f * g, -4, 0});
    l.starts.clear();
    for (int s = 0; s < c.starts; ++s) l.starts.push_back(-2.0f + 1.3f * s);
    return l;
}

}  // namespace

TEST_P(WaveLayout, GatesGetAscendingIdsAndMobsComeFromThem) {
    const WaveCase c = GetParam();
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        World w(layout_of(c));
        // Icons the wave must leave alone are marked beforehand.
        for (C_PointEnd* g : w.gates) g->m_idMob = 99;
        // Has to come after the World, whose constructor sets a seed of its own; otherwise all
        // forty rounds would deal the same wave.
        engine::Random::seed(seed);
        w.mobsPool->f_Show();

        // At least one kind is always left out. Five kinds with six gates give icons to gates 0 to
        // 3, and gates 4 and 5 keep the 99.
        const int kept = std::min(c.mobs - 1, c.gates);
        std::vector<int> icons;
        for (int g = 0; g < c.gates; ++g) {
            if (g < kept)
                icons.push_back(w.gates[g]->m_idMob);
            else
                EXPECT_EQ(w.gates[g]->m_idMob, 99) << "gate " << g << " keeps its icon";
        }
        ASSERT_TRUE(std::is_sorted(icons.begin(), icons.end()));
        // A set drops duplicates, so equal sizes mean that no two gates got the same icon.
        EXPECT_EQ(std::set<int>(icons.begin(), icons.end()).size(), icons.size());
        for (int id : icons) EXPECT_TRUE(id >= 0 && id < c.mobs);
        for (int g = 0; g < kept; ++g)
            EXPECT_EQ(w.gates[g]->mh_spRen->sprite(), C_Mobs::mm_mobs[w.gates[g]->m_idMob]->mm_animeV[0]);

        // Shown mobs: start point i gets the i-th smallest kind kept, all of them among the icons.
        const int expected = std::min(kept - 1, c.starts);
        std::vector<C_Mob*> shown = w.shown();
        ASSERT_EQ(static_cast<int>(shown.size()), expected) << "seed " << seed;
        EXPECT_EQ(C_Mobs::m_isPull, expected);
        // shown() goes by the pool's order, so the mobs are put in the order of their start points
        // before being compared by index.
        std::sort(shown.begin(), shown.end(),
                  [](C_Mob* a, C_Mob* b) { return a->m_indexRoad < b->m_indexRoad; });
        for (int i = 0; i < expected; ++i) {
            C_Mob* m = shown[i];
            EXPECT_EQ(m->m_indexRoad, i);
            EXPECT_NE(std::find(icons.begin(), icons.end(), m->m_idMob), icons.end());
            if (i > 0) {
                // Strictly less, so the same check also rules out two mobs of one kind.
                EXPECT_LT(shown[i - 1]->m_idMob, m->m_idMob);
            }
            // No frame has run since f_Show, so each mob is still at the top, above its start
            // point, and cannot be pressed yet.
            EXPECT_EQ(m->m_status, C_Mob::m_stWalkIn);
            EXPECT_FALSE(m->mh_boxCollider->enabled);
            EXPECT_FLOAT_EQ(m->mh_trans->position().x, w.loca->mmh_pointStart[i]->position().x);
            EXPECT_FLOAT_EQ(m->mh_trans->position().y, 1.08f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WaveLayout,
                         ::testing::Values(WaveCase{"five_kinds_three_gates_two_starts", 5, 3, 2},
                                           WaveCase{"five_kinds_six_gates", 5, 6, 2},
                                           WaveCase{"three_kinds_two_gates_one_start", 3, 2, 1},
                                           WaveCase{"eight_kinds_six_gates_four_starts", 8, 6, 4},
                                           WaveCase{"five_kinds_two_gates_four_starts", 5, 2, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Sends every waiting mob to its gate.
void send_all(World& w) {
    // Works on a copy of the list, so mobs that leave during the loop do not disturb it. Each mob
    // shown has its id on a gate, which is why gate_of is used without a check.
    for (C_Mob* m : w.shown()) {
        if (m->m_status != C_Mob::m_stWait) continue;
        m->f_ClickDownMob();
        m->f_ClickUpPoint(*w.gate_of(m->m_idMob));
        // By now the mob is on its path, so this press gives it the speed bonus instead of
        // selecting it.
        m->f_ClickDownMob();  // hurry it along
    }
}
}  // namespace

TEST(Round, NewWaveRightAfterTheLastMobLeftAndPanelAfterTheRound) {
    World w;
    w.mobsPool->f_Show();
    const double start = engine::Time::time_d();
    int waves = 0;
    while (!w.finish->mh_objFinish->active_self()) {
        ASSERT_LT(engine::Time::time_d() - start, 60.0) << "the round never closed";
        ++waves;
        w.settle();
        // The count runs on through the whole round, so the mobs of this wave are found as a
        // difference.
        const int before = C_Finish::m_countMobsEnd;
        const int inWave = C_Mobs::m_isPull;
        ASSERT_GT(inWave, 0);
        send_all(w);
        // Stops at the very frame in which the last mob left. One frame more would hide a wave or
        // a panel that came late.
        w.run_until([&] { return C_Finish::m_countMobsEnd - before == inWave; });
        // The frame in which the last mob left has run: its routine step laid out the next wave already.
        const double at = engine::Time::time_d() - start;
        // The round lasts 34 s. A wave still out at that time is played to its end, and only then
        // does the panel open.
        if (at < 34.0f) {
            EXPECT_GT(C_Mobs::m_isPull, 0) << "no new wave at " << at;
            EXPECT_FALSE(w.finish->mh_objFinish->active_self());
        } else {
            EXPECT_EQ(C_Mobs::m_isPull, 0);
            EXPECT_TRUE(w.finish->mh_objFinish->active_self()) << "the panel opens with the last mob gone";
        }
    }
    EXPECT_GE(waves, 3);
    // When the panel is open, the result has already been stored.
    EXPECT_EQ(engine::Prefs::get_int("res"), C_Finish::m_countMobsEnd);
}

TEST(Round, WithoutMovesTheFirstWaveStaysAndThePanelWaits) {
    World w;
    w.mobsPool->f_Show();
    std::vector<C_Mob*> first = w.shown();
    // 40 s, well past the 34 s of the round: neither a new wave nor the panel may come while mobs
    // still wait.
    w.steps(60 * 40);
    EXPECT_EQ(w.shown(), first);
    EXPECT_FALSE(w.finish->mh_objFinish->active_self());
    send_all(w);
    w.run_until([&] { return w.finish->mh_objFinish->active_self(); }, 60 * 60);
    ASSERT_TRUE(w.finish->mh_objFinish->active_self());
    // Only the first wave was ever sent, so no other came out after the time was up.
    EXPECT_EQ(C_Finish::m_countMobsEnd, static_cast<int>(first.size()));
    // Opened once: a second opening would have restarted the growth from scale 0.
    w.steps(120);
    EXPECT_FLOAT_EQ(w.finish->mh_transFinish_bg->local_scale().x, 1.0f);
    EXPECT_FALSE(w.mobsPool->routine_running("MobsPull"));
}

TEST(Round, SelectionLightsOnlyTheGatesOfThatIdAndHideStopsEverything) {
    Layout l;
    l.gates = {{-2, -4, 0}, {0, -4, 0}, {2, -4, 0}};
    World w(l);
    w.mobsPool->f_Show();
    w.settle();
    C_Mob* m = w.shown().front();
    // A second gate with the same icon pulses too.
    w.gates[2]->m_idMob = m->m_idMob;
    m->f_ClickDownMob();
    for (C_PointEnd* g : w.gates) {
        EXPECT_EQ(g->m_isOpacity != 0, g->m_idMob == m->m_idMob);
        EXPECT_EQ(g->mh_spRenOpacity->enabled, g->m_idMob == m->m_idMob);
    }
    w.mobsPool->f_Hide();
    for (C_Mob* mob : C_Mobs::mm_mobs) EXPECT_FALSE(mob->object().active_self());
    EXPECT_FALSE(w.mobsPool->routine_running("MobsPull"));
    EXPECT_FALSE(w.finger->routine_running("FinderStart"));
    // The handlers are gone: a selection no longer reaches the gates.
    for (C_PointEnd* g : w.gates) g->f_OpacityStop();
    C_Events::SendMobSelectOK(m->m_idMob);
    for (C_PointEnd* g : w.gates) EXPECT_EQ(g->m_isOpacity, 0);
}

// Replay shows the pool again without hiding it: a long session must not pile up one handler per round (each
// press would reach every one of them), and leaving for the menu once must still remove it.
TEST(Round, ReplayWithoutHideKeepsOneSubscriptionAndStartsAfresh) {
    World w;
    // The events are static and may hold other handlers, so the test compares with the number
    // found here instead of expecting 0 or 1.
    const size_t before = C_Events::E_MobSelectOK.size();
    const size_t before_none = C_Events::E_MobSelectNONE.size();
    w.mobsPool->f_Show();
    // A made-up count, so that the 0 checked below shows that a replay resets it.
    C_Finish::m_countMobsEnd = 5;
    // With the show above that makes four in a row and no hide between them; one handler of each
    // kind must remain.
    for (int replay = 0; replay < 3; ++replay) w.mobsPool->f_Show();
    EXPECT_EQ(C_Events::E_MobSelectOK.size(), before + 1);
    EXPECT_EQ(C_Events::E_MobSelectNONE.size(), before_none + 1);
    EXPECT_EQ(C_Finish::m_countMobsEnd, 0);
    w.mobsPool->f_Hide();
    EXPECT_EQ(C_Events::E_MobSelectOK.size(), before);
    EXPECT_EQ(C_Events::E_MobSelectNONE.size(), before_none);
    for (C_PointEnd* g : w.gates) g->f_OpacityStop();
    C_Events::SendMobSelectOK(w.gates[0]->m_idMob);
    for (C_PointEnd* g : w.gates) EXPECT_EQ(g->m_isOpacity, 0);
}

TEST(Round, APressInTheRoundResetsTheFingerTimer) {
    World w;
    w.mobsPool->f_Show();
    w.steps(120);
    EXPECT_GT(C_Finger::m_timeClick, 1.5f);
    // Down and held together make up the frame in which a press begins; step() clears both
    // afterwards.
    engine::InputState press;
    press.pointer_down = press.pointer_held = true;
    press.pointer_position = {5, 5};
    w.step(1.0f / 60, press);
    // Not exactly 0, as the timer may already have run on within the same frame.
    EXPECT_LT(C_Finger::m_timeClick, 0.05f);
}

TEST(Round, PressesInTheClosingPhaseDoNotResetTheFingerTimer) {
    World w;
    w.mobsPool->f_Show();
    w.steps(60 * 35);  // past the round's end; the first wave still waits
    ASSERT_FALSE(w.finish->mh_objFinish->active_self());
    // Waits until the timer is well above 0. A reset would then bring it below `before`, while
    // without one it goes on growing.
    w.run_until([] { return C_Finger::m_timeClick > 1; });
    const float before = C_Finger::m_timeClick;
    engine::InputState press;
    press.pointer_down = press.pointer_held = true;
    w.step(1.0f / 60, press);
    EXPECT_GT(C_Finger::m_timeClick, before);
}

TEST(Pool, MobNamesThatAreNotIdsAreFaultsOfTheScene) {
    // The five mobs are named 0 to 4. The names here are a word, an id out of range, a negative
    // one, a number with something after it, an empty name, and the id that another mob already
    // has.
    for (const char* name : {"one", "9", "-1", "1x", "", "0"}) {
        // A new World for each name, since the f_Init that throws may leave the static pool half
        // filled.
        World w;
        for (C_Mob* m : C_Mobs::mm_mobs) m->object().set_active(true);
        C_Mobs::mm_mobs[1]->object().set_name(name);
        EXPECT_THROW(C_Mobs::f_Init(), std::runtime_error) << "name \"" << name << "\"";
    }
}
