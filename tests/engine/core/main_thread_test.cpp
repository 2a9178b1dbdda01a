#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/main_thread.hpp"

namespace engine {
namespace {

// Work that is not yet due stays queued across drains, whether it sits before, between or after due work,
// and each piece runs exactly once, in the order it was posted.
TEST(MainThreadQueue, WorkWaitsForItsTimeAndRunsOnce) {
    MainThread::clear();
    std::vector<std::string> ran;
    struct Posted {
        double due;
        const char* name;
    };
    const Posted posted[] = {{2.0, "a"}, {3.0, "b"}, {0.0, "c"}, {2.0, "d"}, {5.0, "e"}, {1.0, "f"}};
    for (const Posted& p : posted) MainThread::post_at(p.due, [&ran, name = p.name] { ran.emplace_back(name); });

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
        MainThread::drain(s.now);
        EXPECT_EQ(ran, s.ran_so_far) << "after draining at " << s.now;
    }
    EXPECT_FALSE(MainThread::pending());
}

}  // namespace
}  // namespace engine
