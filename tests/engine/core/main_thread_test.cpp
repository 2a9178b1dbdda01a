#include "engine/core/main_thread.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/app_pause.hpp"
#include "tests/engine/engine_test_support.hpp"

namespace engine {
namespace {

// Work that is not yet due stays queued across drains, whether it sits before, between or after due work,
// and each piece runs exactly once, in the order it was posted: for both queues, the game-time one and the
// run-clock one.
struct Queue {
    const char* name;
    void (*clear)();
    void (*post_at)(double, std::function<void()>);
    void (*drain)(double);
    bool (*pending)();
};

// Both queues keep the same rules: every case runs over each.
const Queue queues[] = {
    {"MainThread", &MainThread::clear, &MainThread::post_at, &MainThread::drain, &MainThread::pending},
    {"RunClock", &RunClock::clear, &RunClock::post_at, &RunClock::drain, &RunClock::pending},
};

TEST(WorkQueues, WorkWaitsForItsTimeAndRunsOnce) {
    for (const Queue& q : queues) {
        SCOPED_TRACE(q.name);
        q.clear();
        std::vector<std::string> ran;
        struct Posted {
            double due;
            const char* name;
        };
        const Posted posted[] = {{2.0, "a"}, {3.0, "b"}, {0.0, "c"}, {2.0, "d"}, {5.0, "e"}, {1.0, "f"}};
        for (const Posted& p : posted) q.post_at(p.due, [&ran, name = p.name] { ran.emplace_back(name); });

        const struct {
            double now;
            std::vector<std::string> ran_so_far;
        } steps[] = {
            {0.0, {"c"}},
            {0.5, {"c"}},
            {2.0, {"c", "a", "d", "f"}},
            {2.0, {"c", "a", "d", "f"}},
            {4.0, {"c", "a", "d", "f", "b"}},
            {9.0, {"c", "a", "d", "f", "b", "e"}},
        };
        for (const auto& s : steps) {
            q.drain(s.now);
            EXPECT_EQ(ran, s.ran_so_far) << "after draining at " << s.now;
        }
        EXPECT_FALSE(q.pending());
    }
}

// Work that throws is reported as an error line with its message; the work after it still runs.
TEST(WorkQueues, AFaultInPostedWorkIsLoggedAndTheRestRuns) {
    for (const Queue& q : queues) {
        SCOPED_TRACE(q.name);
        q.clear();
        testing::LogCapture log;
        bool after = false;
        q.post_at(0.0, [] { throw std::runtime_error("the network went away"); });
        q.post_at(0.0, [] { throw 7; });
        q.post_at(0.0, [&] { after = true; });
        q.drain(1.0);
        EXPECT_TRUE(after);
        EXPECT_TRUE(log.contains(LogLevel::error, "the network went away"));
        EXPECT_TRUE(log.contains(LogLevel::error, "unknown exception"));
    }
}

}  // namespace
}  // namespace engine
