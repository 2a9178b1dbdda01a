// SPDX-License-Identifier: MIT
// The tutorial finger: when a hint starts, where it goes, how long it takes, and stopping it.
#include <vector>

#include "engine/core/app_pause.hpp"
#include "play_world.hpp"

using namespace play_test;

namespace {
engine::Vec3 finger_pos(World& w) {
    return w.finger->mh_finderTrans->position();
}
// One start point at x 0, three mob kinds, and a gate at `target` after one down at the left.
Layout one_start_and_a_gate_at(engine::Vec3 target) {
    Layout l;
    l.starts = {0};
    l.gates = {{-2, -3, 0}, target};
    l.mobs = 3;
    return l;
}
}  // namespace

TEST(Finger, FirstHintAfterMoreThanFiveAndAHalfIdleSeconds) {
    World w;
    w.mobsPool->f_Show();
    const double laid = engine::Time::time_d();
    const int frames = w.run_until([&] { return C_Finger::m_isFinderShow; });
    // The watcher counts one frame time a step from the wave's frame on; 5.5 s is 330 frames, the hint in
    // the step that first exceeds it.
    EXPECT_NEAR(engine::Time::time_d() - laid, 331.0 / 60, 1.5 / 60) << frames;
}

TEST(Finger, GlidesFromAWaitingMobToTheLastGateWithItsIcon) {
    World w(one_start_and_a_gate_at({3, 0.2f, 0}));
    w.mobsPool->f_Show();
    w.settle();
    C_Mob* m = w.shown().front();
    // Both gates show the mob's icon: the later one in the list is the target, 3 units to the right.
    w.gates[0]->m_idMob = m->m_idMob;
    w.gates[1]->m_idMob = m->m_idMob;
    w.run_until([&] { return w.finger->mh_finderObj->active_self(); });
    const engine::Vec3 from = m->mh_trans->position();
    EXPECT_FLOAT_EQ(finger_pos(w).x, from.x);
    EXPECT_FLOAT_EQ(finger_pos(w).y, from.y);
    EXPECT_FLOAT_EQ(finger_pos(w).z, -1);
    // Appearing for about a second, alpha ending a little above 1 (not clamped).
    w.run_until([&] { return finger_pos(w).x > from.x; });
    const double moveStart = engine::Time::time_d();
    EXPECT_GE(w.finger->mh_finderSpren->color().a, 1.0f);
    w.run_until([&] { return engine::distance(finger_pos(w), {3, 0.2f, -1}) <= 0.01f; });
    EXPECT_NEAR(engine::Time::time_d() - moveStart, 3.0, 0.05);
    EXPECT_LE(finger_pos(w).x, 3.0f + 1e-5) << "never overshoots";
    // Rest, then the fade; at the end the finger is hidden and the watcher counts again.
    w.run_until([&] { return !w.finger->mh_finderObj->active_self(); }, 200);
    EXPECT_FALSE(w.finger->mh_finderObj->active_self());
    EXPECT_FLOAT_EQ(w.finger->mh_finderSpren->color().a, 0);
    EXPECT_FALSE(C_Finger::m_isFinderShow);
}

// Disappearing: the alpha stays as the appearing left it for 0.21 s, then falls as (1 - (t - 0.21)) x 0.89,
// from 0.89 to about 0.19, while the finger shrinks; then it is set to 0.
TEST(Finger, FadesWhileItShrinks) {
    World w(one_start_and_a_gate_at({1, 0.2f, 0}));
    w.mobsPool->f_Show();
    w.settle();
    ASSERT_FALSE(w.shown().empty());
    for (C_PointEnd* g : w.gates) g->m_idMob = w.shown().front()->m_idMob;
    w.run_until([&] { return w.finger->mh_finderObj->active_self(); });
    w.run_until([&] { return engine::distance(finger_pos(w), {1, 0.2f, -1}) <= 0.01f; });
    std::vector<float> fading, scales;
    while (w.finger->mh_finderObj->active_self() && scales.size() < 400) {
        w.step();
        const float a = w.finger->mh_finderSpren->color().a;
        if (a > 0 && a < 1) {
            fading.push_back(a);
            scales.push_back(w.finger->mh_finderTrans->local_scale().x);
        }
    }
    ASSERT_GE(fading.size(), 40u);
    EXPECT_NEAR(fading.size(), (1 - 0.21) * 60, 2);
    EXPECT_LE(fading.front(), 0.89f);
    EXPECT_GT(fading.front(), 0.89f * (1 - 1.0f / 60) - 1e-4f);
    EXPECT_NEAR(fading.back(), (1 - (1 - 0.21f)) * 0.89f, 0.02f);
    for (std::size_t i = 1; i < fading.size(); ++i)
        EXPECT_NEAR(fading[i - 1] - fading[i], 0.89f / 60, 1e-4f) << "frame " << i;
    EXPECT_NE(scales.front(), scales.back()) << "the scale follows the hide curve meanwhile";
    EXPECT_FLOAT_EQ(w.finger->mh_finderSpren->color().a, 0);
}

TEST(Finger, NoWaitingMobShowsNothingAndTriesAgainLater) {
    World w;
    w.mobsPool->f_Show();
    // Every mob of the wave is still walking in whenever a hint is due.
    for (C_Mob* m : w.shown()) m->m_posEndY = -100;
    std::vector<int> restarts;  // frames at which the idle count went back to 0
    float last = C_Finger::m_timeClick;
    for (int f = 1; f <= 700; ++f) {
        w.step();
        if (C_Finger::m_timeClick < last) restarts.push_back(f);
        last = C_Finger::m_timeClick;
        ASSERT_FALSE(w.finger->mh_finderObj->active_self()) << "frame " << f;
        ASSERT_FALSE(C_Finger::m_isFinderShow) << "the run ends in the step it starts";
    }
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_NEAR(restarts[0], 331, 1);
    EXPECT_NEAR(restarts[1] - restarts[0], 331, 1);
}

TEST(Finger, StopHidesAtOnceAndTheNextStartCountsFromZero) {
    World w;
    w.mobsPool->f_Show();
    w.settle();
    w.run_until([&] { return w.finger->mh_finderObj->active_self(); });
    w.steps(20);
    w.finger->f_Stop();
    EXPECT_FALSE(w.finger->mh_finderObj->active_self());
    EXPECT_FALSE(w.finger->routine_running("FinderShow"));
    EXPECT_FALSE(w.finger->routine_running("FinderStart"));
    EXPECT_TRUE(C_Finger::m_isFinderShow) << "a stopped run leaves the flag for the next start to reset";
    w.finger->f_Start();
    EXPECT_FALSE(C_Finger::m_isFinderShow);
    EXPECT_LT(C_Finger::m_timeClick, 0.02f);
}

TEST(Finger, APressRestartsTheWaitButNotARunningHint) {
    World w;
    w.mobsPool->f_Show();
    w.settle();
    w.run_until([&] { return w.finger->mh_finderObj->active_self(); });
    w.finger->f_Click();
    w.steps(30);
    EXPECT_TRUE(w.finger->mh_finderObj->active_self());
    EXPECT_TRUE(w.finger->routine_running("FinderShow"));
}

// While the finger comes into view its alpha is the time since the run began, whatever the scale curve does
// meanwhile (here it overshoots to 1.3 and settles at 1).
TEST(Finger, ComingIntoViewTheAlphaIsTheTimeAndTheScaleFollowsTheCurve) {
    World w;
    w.finger->mac_show = engine::Curve({{0, 0, 0, 0}, {0.6f, 1.3f, 0, 0}, {1, 1, 0, 0}});
    w.mobsPool->f_Show();
    w.settle();
    w.run_until([&] { return w.finger->mh_finderObj->active_self(); });
    const float dt = 1.0f / 60;
    for (int k = 1; k < 60; ++k) {
        const float t = k * dt;
        ASSERT_NEAR(w.finger->mh_finderSpren->color().a, t, 1e-4) << "frame " << k;
        ASSERT_NEAR(w.finger->mh_finderTrans->local_scale().x, w.finger->mac_show.evaluate(t), 1e-4)
            << "frame " << k;
        w.step(dt);
    }
}

// At the gate the finger rests for 0.13 s, still and whole, before it starts to disappear: 8 frames at 60
// frames a second, 4 at 30.
TEST(Finger, RestsAtTheGateFor013SecondsBeforeItFades) {
    struct Case {
        float dt;
        int still;  // frames after the one in which it arrived
    };
    for (const Case& c : {Case{1.0f / 60, 8}, Case{1.0f / 30, 4}}) {
        SCOPED_TRACE(c.dt);
        World w(one_start_and_a_gate_at({2, 0.2f, 0}));
        w.mobsPool->f_Show();
        w.settle();
        for (C_PointEnd* g : w.gates) g->m_idMob = w.shown().front()->m_idMob;
        w.run_until([&] { return w.finger->mh_finderObj->active_self(); }, 100000, c.dt);
        w.run_until([&] { return engine::distance(finger_pos(w), {2, 0.2f, -1}) <= 0.01f; }, 100000, c.dt);
        const engine::Vec3 scale = w.finger->mh_finderTrans->local_scale();
        const engine::Vec3 at = finger_pos(w);
        int still = 0;
        for (; still < 60; ++still) {
            w.step(c.dt);
            if (w.finger->mh_finderTrans->local_scale() != scale) break;
            EXPECT_EQ(finger_pos(w), at);
            EXPECT_GE(w.finger->mh_finderSpren->color().a, 1.0f);
        }
        EXPECT_EQ(still, c.still);
    }
}

// A full-screen ad over a hint: once the ad has gone the hint does not go on behind the player's back; the
// finger stays hidden and still until the next hint starts, a whole idle time later, at a waiting mob.
TEST(Finger, AHintUnderAFullScreenAdIsOverWhenTheAdHasGone) {
    World w;
    w.mobsPool->f_Show();
    w.settle();
    w.run_until([&] { return w.finger->mh_finderObj->active_self(); });
    w.steps(20);  // appearing
    engine::AppPause::pause("ad");
    w.steps(30);
    engine::AppPause::resume();
    w.step();
    ASSERT_FALSE(w.finger->mh_finderObj->active_self());
    const engine::Vec3 at = finger_pos(w);
    const engine::Vec3 scale = w.finger->mh_finderTrans->local_scale();
    int frames = 0;
    while (!w.finger->mh_finderObj->active_self() && ++frames < 600) {
        ASSERT_EQ(finger_pos(w), at) << "frame " << frames;
        ASSERT_EQ(w.finger->mh_finderTrans->local_scale(), scale) << "frame " << frames;
        w.step();
    }
    EXPECT_NEAR(frames, 331, 2);
    bool atAMob = false;
    for (C_Mob* m : w.shown())
        atAMob |= m->f_isWaitMoving() && m->mh_trans->position().x == finger_pos(w).x &&
                  m->mh_trans->position().y == finger_pos(w).y;
    EXPECT_TRUE(atAMob);
}

// Mobs of an earlier visit stay hidden in the state they were left in. A hint is only ever for a mob the
// player can see: with the new wave still walking in, the hint that falls due shows nothing.
TEST(Finger, NoHintForAMobLeftWaitingByAnEarlierVisit) {
    Layout l;
    l.start_y = -5.5f;  // the walk-in takes longer than the 5.5 s before a hint
    World w(l);
    w.mobsPool->f_Show();
    w.settle();
    auto left_waiting = [&] {
        for (C_Mob* m : C_Mobs::mm_mobs)
            if (!m->object().active_self() && m->m_status == C_Mob::m_stWait) return true;
        return false;
    };
    // Back and in again until a mob that waited last time is not in the new wave.
    int visits = 0;
    do {
        w.mobsPool->f_Hide();
        w.mobsPool->f_Show();
    } while (!left_waiting() && ++visits < 20);
    ASSERT_TRUE(left_waiting());
    for (int f = 0; f < 400; ++f) {
        ASSERT_FALSE(w.finger->mh_finderObj->active_self()) << "frame " << f;
        w.step();
    }
}
