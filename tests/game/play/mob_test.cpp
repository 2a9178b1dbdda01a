// SPDX-License-Identifier: MIT
// The mob: walking in, selection, release over gates, the path legs, the speed bonus and the animation.
#include <algorithm>

#include "play_world.hpp"

using namespace play_test;

namespace {

// Clip paths exactly as Trace::sounds() returns them, so a test can compare the whole sequence of
// sounds and not just look for one among them.
const std::string kSelect = "Audio/2_sel";
const std::string kMiss = "Audio/3_miss";
// The dispatch clip goes by the mob's id. On a release over the right gate the mob and the gate
// carry the same id, so the tests may build the name from either.
std::string dispatch(int id) {
    return "Audio/a_" + std::to_string(id);
}

// A world whose first wave has walked in; `mob` is the mob at start point 0.
struct Waiting {
    // Shows a wave and runs frames until no mob is walking in. The mob is then picked by
    // m_indexRoad rather than by its place in shown(), which follows the pool's order. The layout
    // must bring out at least one mob, as front() is taken without a check.
    explicit Waiting(Layout l = {}) : w(std::move(l)) {
        w.mobsPool->f_Show();
        w.settle();
        mob = w.shown().front();
        for (C_Mob* m : w.shown())
            if (m->m_indexRoad == 0) mob = m;
    }
    // Owns the scene in which `mob` lives, so the pointer is good only as long as this struct.
    World w;
    C_Mob* mob = nullptr;
};

}  // namespace

TEST(Mob, WalksInWithItsColliderOffAndWaitsJustBelowItsStartPoint) {
    World w;
    w.mobsPool->f_Show();
    C_Mob* m = w.shown().front();
    // Read before any frame has run; the mob must later stop against this same height.
    const float endY = m->m_posEndY;
    // A press during the walk-in does nothing.
    m->f_ClickDownMob();
    EXPECT_EQ(C_Mob::mc_mobSel, nullptr);
    w.step();
    // One frame of walking in at 0.89 units/s: 1.08 - 0.0148 = 1.0652.
    EXPECT_NEAR(m->mh_trans->position().y, 1.08f - 0.89f / 60, 1e-5);
    w.settle();
    EXPECT_EQ(m->m_status, C_Mob::m_stWait);
    EXPECT_TRUE(m->mh_boxCollider->enabled);
    // The mob stops at the first position below its end height and is not moved back onto it, so
    // it may overshoot by at most one frame's walk, about 0.0148.
    EXPECT_LT(m->mh_trans->position().y, endY);
    EXPECT_GE(m->mh_trans->position().y, endY - 0.89f / 60 - 1e-5);
    EXPECT_EQ(m->mh_spRenIcon->transform().local_scale().x, 1);
    // Waiting keeps the frame it arrived with.
    engine::Sprite* shown = m->mh_spRenIcon->sprite();
    // Half a second is more than five animation periods of 0.089 s, so a walk still being animated
    // would have changed the sprite.
    w.steps(30);
    EXPECT_EQ(m->mh_spRenIcon->sprite(), shown);
    EXPECT_TRUE(m->f_isWaitMoving());
}

TEST(Mob, SelectMissAndDispatchSounds) {
    // Declared before the world, so it is already the sink while the world is built and outlives
    // it. The clear() below drops what the setup wrote.
    Trace trace;
    Waiting s;
    C_Mob* m = s.mob;
    C_PointEnd* other = s.w.gate_not_of(m->m_idMob);
    C_PointEnd* own = s.w.gate_of(m->m_idMob);
    // The three gates carry different ids, one of them this mob's, so both a right and a wrong
    // gate exist.
    ASSERT_TRUE(other && own);
    trace.clear();

    m->f_ClickDownMob();
    EXPECT_EQ(C_Mob::mc_mobSel, m);
    EXPECT_NE(own->m_isOpacity, 0);
    // Repeated misses show that none of them uses up the selection: the list below holds one
    // select sound and then a miss for each release.
    for (int i = 0; i < 3; ++i) m->f_ClickUpPoint(*other);
    EXPECT_EQ(C_Mob::mc_mobSel, m) << "a miss leaves the mob selected";
    EXPECT_EQ(m->m_status, C_Mob::m_stWait);
    EXPECT_NE(own->m_isOpacity, 0) << "the gates go on pulsing";
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{kSelect, kMiss, kMiss, kMiss}));

    trace.clear();
    m->f_ClickUpPoint(*own);
    EXPECT_EQ(C_Mob::mc_mobSel, nullptr);
    // A bound rather than one status, because the default path begins to the left or to the right
    // depending on which side of the start point the gate lies. No frame runs between the release
    // and these checks, so all of it happens inside f_ClickUpPoint.
    EXPECT_GE(m->m_status, C_Mob::m_stUp);
    EXPECT_EQ(own->m_isOpacity, 0);
    EXPECT_FALSE(own->mh_spRenOpacity->enabled);
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{dispatch(own->m_idMob)}));
}

TEST(Mob, PressingASecondMobMovesTheSelectionAndPressingAgainReselects) {
    Trace trace;
    Waiting s;
    std::vector<C_Mob*> shown = s.w.shown();
    // Four of the five kinds could be used but there are three gates, so three icons are dealt;
    // one fewer mob than icons comes out, which gives two for the two start points.
    ASSERT_EQ(shown.size(), 2u);
    shown[0]->f_ClickDownMob();
    shown[1]->f_ClickDownMob();
    EXPECT_EQ(C_Mob::mc_mobSel, shown[1]);
    EXPECT_EQ(shown[0]->m_status, C_Mob::m_stWait);
    EXPECT_TRUE(shown[0]->mh_boxCollider->enabled);
    // Only the gates of the mob now selected pulse.
    for (C_PointEnd* g : s.w.gates) {
        // Both sides are compared as booleans, so a gate that pulses wrongly fails just as one
        // that stays dark wrongly does.
        EXPECT_EQ(g->m_isOpacity != 0, g->m_idMob == shown[1]->m_idMob) << g->object().path();
        EXPECT_EQ(g->mh_spRenOpacity->enabled, g->m_idMob == shown[1]->m_idMob) << g->object().path();
    }
    trace.clear();
    // Pressing the selected mob does not toggle it off; it plays the select sound once more.
    shown[1]->f_ClickDownMob();
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{kSelect}));
}

// 0.55 units/s on the path, 3.77 times that after a press, in each of the four directions; 0.89 units/s for
// the walk-in of the next wave, which has no bonus.
TEST(Mob, APressDuringThePathGivesTheBonusForThatPathOnly) {
    struct Case {
        const char* direction;
        CE_PathPoint leg;
        // Unit vector of the leg. The step is projected on it, so the expected distance is
        // positive in all four directions and a walk the wrong way comes out negative.
        engine::Vec3 axis;
    };
    for (const Case& c : {Case{"up", {10, 0}, {0, 1, 0}}, Case{"left", {-10, 1}, {-1, 0, 0}},
                          Case{"down", {-10, 2}, {0, -1, 0}}, Case{"right", {10, 3}, {1, 0, 0}}}) {
        SCOPED_TRACE(c.direction);
        Layout l;
        l.legs = {c.leg};  // long enough to measure
        Waiting s(l);
        C_Mob* m = s.mob;
        // Runs one frame itself and returns the distance covered in it, so every call moves the
        // mob on.
        auto moved = [&] {
            engine::Vec3 before = m->mh_trans->position();
            s.w.step();
            engine::Vec3 d = m->mh_trans->position() - before;
            return d.x * c.axis.x + d.y * c.axis.y;
        };
        m->f_ClickDownMob();
        m->f_ClickUpPoint(*s.w.gate_of(m->m_idMob));
        EXPECT_NEAR(moved(), 0.55f / 60, 1e-5);
        // Two presses, to show that the bonus is set and not multiplied: it stays 3.77 instead of
        // becoming 14.2. One frame then covers 0.55 * 3.77 / 60 = 0.0346 units.
        m->f_ClickDownMob();
        m->f_ClickDownMob();
        EXPECT_FLOAT_EQ(m->m_speedBonus, 3.77f);
        EXPECT_NEAR(moved(), 0.55f * 3.77f / 60, 1e-5);
        // Begins a new walk-in straight on the mob while its path is still under way. The bonus
        // has to fall back to 1 here, or the next wave would walk in 3.77 times too fast.
        m->f_Show(0, 0.2f, 0);
        EXPECT_FLOAT_EQ(m->m_speedBonus, 1);
        engine::Vec3 before = m->mh_trans->position();
        s.w.step();
        EXPECT_NEAR(before.y - m->mh_trans->position().y, 0.89f / 60, 1e-5) << "the walk-in has no bonus";
    }
}

TEST(Mob, AnEmptyPathLeavesAndIsCountedInTheFrameOfItsDispatch) {
    Trace trace;
    Layout l;
    Waiting s(l);
    C_Mob* m = s.mob;
    C_PointEnd* own = s.w.gate_of(m->m_idMob);
    // Paths are indexed by start point and this mob stands at start point 0, so only its own path
    // is emptied.
    own->mm_path[0].mm_pathPoint.clear();
    const int pull = C_Mobs::m_isPull;
    m->f_ClickDownMob();
    // Cleared after the press, so that the select sound is not in the list checked at the end.
    trace.clear();
    m->f_ClickUpPoint(*own);
    EXPECT_EQ(m->m_status, C_Mob::m_stIdle);
    EXPECT_FALSE(m->object().active_self());
    EXPECT_EQ(C_Finish::m_countMobsEnd, 1);
    EXPECT_EQ(C_Mobs::m_isPull, pull - 1);
    // The mob is put back at the place above the level from which walk-ins begin, the same 0, 1.08
    // at which World creates it.
    EXPECT_FLOAT_EQ(m->mh_trans->position().x, 0);
    EXPECT_FLOAT_EQ(m->mh_trans->position().y, 1.08f);
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{dispatch(own->m_idMob)}));
}

TEST(Mob, AFirstLegWithoutDirectionKeepsTheMobWaiting) {
    Trace trace;
    Layout l;
    // Directions run from 0 to 3, so 7 names none. The valid second leg shows that the mob does
    // not skip ahead to it.
    l.legs = {{-3, 7}, {-4, 2}};
    Waiting s(l);
    C_Mob* m = s.mob;
    C_PointEnd* own = s.w.gate_of(m->m_idMob);
    m->f_ClickDownMob();
    trace.clear();
    m->f_ClickUpPoint(*own);
    EXPECT_EQ(m->m_status, C_Mob::m_stWait);
    EXPECT_EQ(C_Mob::mc_mobSel, nullptr);
    EXPECT_EQ(own->m_isOpacity, 0) << "the select-none event went out";
    EXPECT_EQ(trace.sounds(), (std::vector<std::string>{dispatch(own->m_idMob)}));
    const engine::Vec3 p = m->mh_trans->position();
    // Without a direction the mob must not creep either, so its position is compared exactly after
    // ten frames.
    s.w.steps(10);
    EXPECT_EQ(m->mh_trans->position(), p);
    m->f_ClickDownMob();
    EXPECT_EQ(C_Mob::mc_mobSel, m) << "it can be selected again";
}

TEST(Mob, ALaterLegWithoutDirectionIsTestedWithThePresentDirection) {
    Layout l;
    // Down past -1, then "9" (no direction): still walking down, until y < -2; then right to x > 2.
    l.legs = {{-1, 2}, {-2, 9}, {2, 3}};
    Waiting s(l);
    C_Mob* m = s.mob;
    m->f_ClickDownMob();
    m->f_ClickUpPoint(*s.w.gate_of(m->m_idMob));
    // The condition is tested after every frame, so the position read next is that of the very
    // frame in which the leg changed.
    s.w.run_until([&] { return m->m_indexPosPath == 1; });
    EXPECT_EQ(m->m_status, C_Mob::m_stDown);
    const float turnY = m->mh_trans->position().y;
    EXPECT_LT(turnY, -1);
    // The overshoot stays within one frame's walk, 0.55 / 60 = 0.0092 units. The next leg starts
    // from wherever the mob has got to.
    EXPECT_GT(turnY, -1 - 0.55f / 60 - 1e-5) << "the turn does not snap onto the threshold";
    s.w.run_until([&] { return m->m_indexPosPath == 2; });
    EXPECT_EQ(m->m_status, C_Mob::m_stRight);
    EXPECT_LT(m->mh_trans->position().y, -2);
    EXPECT_EQ(m->mh_spRenIcon->transform().local_scale().x, -1) << "mirrored to the right";
    s.w.run_until([&] { return !m->object().active_self(); });
    EXPECT_EQ(m->m_status, C_Mob::m_stIdle);
    EXPECT_EQ(C_Finish::m_countMobsEnd, 1);
}

TEST(Mob, AGateWithoutThePathForTheStartPointChangesNothing) {
    Waiting s;
    C_Mob* m = s.mob;
    C_PointEnd* own = s.w.gate_of(m->m_idMob);
    // Now there is no entry for start point 0, which differs from an entry with no points: that
    // one lets the mob leave at once, this one throws. The throw must come before the selection or
    // the status is touched, as checked below.
    own->mm_path.clear();
    m->f_ClickDownMob();
    EXPECT_THROW(m->f_ClickUpPoint(*own), std::runtime_error);
    EXPECT_EQ(C_Mob::mc_mobSel, m);
    EXPECT_EQ(m->m_status, C_Mob::m_stWait);
}

TEST(MobAnimation, OneFramePerCallAtMostAndTheRestartShowsFrameOne) {
    struct Case {
        float dt;
        // -1 stands for the sprite shown before the first step.
        std::vector<int> frames;  // sprite index after each of the first steps of a vertical leg
    };
    // 0.089 s a frame: at 1/60 the sixth call advances; a 0.2 s frame time advances every call, once.
    for (const Case& c : {Case{1.0f / 60, {-1, -1, -1, -1, -1, 1, 1}}, Case{0.2f, {1, 2, 3, 0, 1, 2}}}) {
        Layout l;
        // Far enough away that the leg cannot end during the steps measured; six steps of 0.2 s
        // cover only 0.66 units.
        l.legs = {{-100, 2}};
        Waiting s(l);
        C_Mob* m = s.mob;
        m->f_ClickDownMob();
        m->f_ClickUpPoint(*s.w.gate_of(m->m_idMob));
        engine::Sprite* before = m->mh_spRenIcon->sprite();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            s.w.step(c.dt);
            // At 1/60 five calls add up to 0.083 s, short of 0.089, and the sixth reaches 0.1. At
            // 0.2 s two periods fit into a call, yet the index moves by one and wraps from 3 to 0.
            if (c.frames[i] < 0)
                EXPECT_EQ(m->mh_spRenIcon->sprite(), before) << "dt " << c.dt << " step " << i;
            else
                EXPECT_EQ(m->mh_spRenIcon->sprite(), m->mm_animeV[c.frames[i]])
                    << "dt " << c.dt << " step " << i;
        }
    }
}

TEST(MobAnimation, HorizontalLegsUseTheSideSetMirroredOnlyToTheRight) {
    struct Case {
        int direction;
        float scaleX;
        bool side;
    };
    for (const Case& c : {Case{1, 1, true}, Case{3, -1, true}, Case{0, 1, false}, Case{2, 1, false}}) {
        Layout l;
        // The threshold has to lie ahead of the mob. With the wrong sign it would count as passed
        // already and the leg would end at once, which is why down gets its own value on the next
        // line.
        l.legs = {{c.direction == 1 ? -100.0f : 100.0f, c.direction}};
        if (c.direction == 2) l.legs[0].m_point = -100;
        Waiting s(l);
        C_Mob* m = s.mob;
        m->f_ClickDownMob();
        m->f_ClickUpPoint(*s.w.gate_of(m->m_idMob));
        // Twelve frames are 0.2 s, enough for two changes of sprite, so the one seen belongs to
        // this leg and is not left over from the walk-in.
        s.w.steps(12);
        EXPECT_EQ(m->mh_spRenIcon->transform().local_scale().x, c.scaleX) << "direction " << c.direction;
        const auto& set = c.side ? m->mm_animeH : m->mm_animeV;
        EXPECT_NE(std::find(set.begin(), set.end(), m->mh_spRenIcon->sprite()), set.end())
            << "direction " << c.direction;
    }
}

// A frame of the walk every 0.089 s, whatever the frame rate: 11 frames in a second of walking in, and on
// a vertical and a horizontal leg, at 30, 60 and 120 frames a second.
TEST(MobAnimation, TheWalkShowsANewFrameEvery0089Seconds) {
    struct Case {
        float dt;
        int per_second;
    };
    for (const Case& c : {Case{1.0f / 30, 30}, Case{1.0f / 60, 60}, Case{1.0f / 120, 120}}) {
        for (int leg : {-1, 2, 1}) {  // the walk-in, down, left
            SCOPED_TRACE(testing::Message() << "dt " << c.dt << " leg " << leg);
            Layout l;
            l.start_y = -100;  // a walk-in longer than a second
            // For the walk-in case the leg is never walked; 2 merely keeps the path valid.
            l.legs = {{-100, leg < 0 ? 2 : leg}};
            World w(l);
            w.mobsPool->f_Show();
            C_Mob* m = w.shown().front();
            if (leg >= 0) {
                // From 1.08 down to 1 takes 11 frames at 120 a second and fewer at the slower
                // rates, within the limit of 20 below. With the layout's end height of -100 the
                // mob would not arrive in time.
                m->m_posEndY = 1;  // waits after a few steps
                w.run_until([&] { return m->m_status == C_Mob::m_stWait; }, 20, c.dt);
                ASSERT_EQ(m->m_status, C_Mob::m_stWait);
                m->f_ClickDownMob();
                m->f_ClickUpPoint(*w.gate_of(m->m_idMob));
            }
            int changes = 0;
            engine::Sprite* last = m->mh_spRenIcon->sprite();
            for (int i = 0; i < c.per_second; ++i) {
                w.step(c.dt);
                // Adds at most one per frame, which misses nothing because the animation never
                // advances twice in one call.
                changes += m->mh_spRenIcon->sprite() != last;
                last = m->mh_spRenIcon->sprite();
            }
            // The time left over after a change has to carry on to the next. If it were dropped, a
            // frame would last 6 calls at 60 a second and the count would be 10.
            EXPECT_EQ(changes, 11);  // 1 / 0.089 = 11.2
        }
    }
}
