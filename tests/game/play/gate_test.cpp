// SPDX-License-Identifier: MIT
// The gate's icon and its highlight pulse.
#include <cmath>
#include <vector>

#include "engine/core/clock.hpp"
#include "play_world.hpp"

using namespace play_test;

namespace {
float alpha(const C_PointEnd& g) {
    return g.mh_spRenOpacity->color().a;
}
}  // namespace

TEST(Gate, PulseRisesFromStartSwingsUnclampedAndRestarts) {
    World w;
    C_PointEnd& g = *w.gates[0];
    g.f_SetIcon(1);
    const float dt = 1.0f / 60;
    g.f_OpacityStart();
    // The first step runs inside the call, and goes straight on to the first rise.
    EXPECT_TRUE(g.mh_spRenOpacity->enabled);
    EXPECT_EQ(g.mh_spRenOpacity->sprite(), C_Mobs::mm_mobsOpacity[1]);
    EXPECT_NEAR(alpha(g), 0.34f + dt, 1e-5);
    EXPECT_EQ(g.m_isOpacity, 1);

    float top = 0, bottom = 2;
    bool dimmed = false;
    for (int i = 0; i < 300; ++i) {
        w.step(dt);
        if (g.m_isOpacity < 0) dimmed = true;
        top = std::max(top, alpha(g));
        if (dimmed) bottom = std::min(bottom, alpha(g));
    }
    // Not clamped: the turn comes at the first value of 1 or more, 0.34 + 40 frame times.
    EXPECT_NEAR(top, 0.34f + 40 * dt, 1e-4);
    EXPECT_LT(bottom, 0.55f);
    EXPECT_GT(bottom, 0.55f - dt - 1e-5);

    // Restarting while on: from 0.34 again, brightening, and only one pulse runs.
    g.f_OpacityStart();
    EXPECT_NEAR(alpha(g), 0.34f + dt, 1e-5);
    EXPECT_EQ(g.m_isOpacity, 1);
    const float a = alpha(g);
    w.step(dt);
    EXPECT_NEAR(alpha(g), a + dt, 1e-5) << "two pulses would add two frame times";

    // Red, green and blue as set in the scene survive any number of pulses.
    const engine::Color c = g.mh_spRenOpacity->color();
    EXPECT_FLOAT_EQ(c.r, 0.2f);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
    EXPECT_FLOAT_EQ(c.b, 0.6f);

    g.f_OpacityStop();
    EXPECT_FALSE(g.mh_spRenOpacity->enabled);
    EXPECT_EQ(g.m_isOpacity, 0);
    EXPECT_FALSE(g.routine_running("OpacityStart"));
    g.f_OpacityStop();  // stopping a gate that is off only disables the highlight
    EXPECT_FALSE(g.mh_spRenOpacity->enabled);
}

TEST(Gate, NewIconDuringAPulseKeepsTheRunningHighlight) {
    World w;
    C_PointEnd& g = *w.gates[1];
    g.m_indexPos = 4;
    g.f_SetIcon(2);
    g.f_OpacityStart();
    g.f_SetIcon(3);
    EXPECT_EQ(g.m_idMob, 3);
    EXPECT_EQ(g.m_indexPos, 0);
    EXPECT_EQ(g.mh_spRen->sprite(), C_Mobs::mm_mobs[3]->mm_animeV[0]);
    w.steps(5);
    EXPECT_EQ(g.mh_spRenOpacity->sprite(), C_Mobs::mm_mobsOpacity[2]);
    EXPECT_NE(g.m_isOpacity, 0);
}

// The highlight brightens and dims at 1.0 a second at any frame rate: each way between 0.55 and 1.0 takes
// 0.45 s and up to two frame times more, as it turns only once past a bound.
TEST(Gate, ThePulseSwingsAtOneASecondEachWay) {
    for (float dt : {1.0f / 120, 1.0f / 60, 1.0f / 30}) {
        SCOPED_TRACE(dt);
        World w;
        C_PointEnd& g = *w.gates[0];
        g.f_SetIcon(1);
        g.f_OpacityStart();
        w.run_until([&] { return g.m_isOpacity < 0; }, 1000, dt);  // the first top
        std::vector<double> turns{engine::Time::time_d()};
        int dir = g.m_isOpacity;
        float before = alpha(g);
        for (int i = 0; turns.size() < 5 && i < 2000; ++i) {
            w.step(dt);
            const float a = alpha(g);
            // The step of a turn still moves the alpha the old way.
            ASSERT_NEAR(std::abs(a - before), dt, 1e-5) << "frame " << i;
            ASSERT_EQ(a > before ? 1 : -1, dir) << "frame " << i;
            before = a;
            if (g.m_isOpacity != dir) {
                dir = g.m_isOpacity;
                turns.push_back(engine::Time::time_d());
            }
        }
        ASSERT_EQ(turns.size(), 5u);
        for (size_t i = 1; i < turns.size(); ++i) {
            EXPECT_GE(turns[i] - turns[i - 1], 0.45 - 1e-4) << i;
            EXPECT_LT(turns[i] - turns[i - 1], 0.45 + 2 * dt + 1e-4) << i;
        }
    }
}
