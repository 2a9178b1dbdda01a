#include <gtest/gtest.h>

#include <limits>

#include "engine/core/app_pause.hpp"
#include "engine/core/context.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace {

using sdk::mobile_ads::LoadAnswer;
using sdk::mobile_ads::Simulation;

// The network's workers answer into the run clock of the context whose network they are, not into the one
// the process uses meanwhile (a second run, or a session made later).
TEST(SimulationContexts, AnswersReachTheRunClockOfTheContextThatAsked) {
    engine::Context asking, other;
    engine::Context::Use process(other);
    int answered = 0;
    {
        engine::Context::UseOnThisThread use(asking);
        for (int i = 0; i < 8; ++i) Simulation::request("unit", 0, [&](const LoadAnswer&) { ++answered; });
        Simulation::settle();
    }
    EXPECT_FALSE(engine::RunClock::pending()) << "an answer went to the context the process uses";
    engine::Context::UseOnThisThread use(asking);
    ASSERT_TRUE(engine::RunClock::pending());
    engine::RunClock::drain(std::numeric_limits<double>::infinity());
    EXPECT_EQ(answered, 8);
}

}  // namespace
