#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/curve.hpp"
#include "engine/core/random.hpp"

namespace engine {
namespace {

TEST(Curve, HermiteBetweenKeysAndClampedOutside) {
    Curve c({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(c.evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.evaluate(2), 1);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(c.evaluate(0.25f), 0.15625f);  // flat tangents ease in: 3s^2 - 2s^3

    Curve lin = Curve::linear(0, 2, 2, 6);
    EXPECT_FLOAT_EQ(lin.evaluate(0.5f), 3);
    EXPECT_FLOAT_EQ(lin.evaluate(1.5f), 5);

    // Keys given out of order are sorted; out tangent of the first and in tangent of the second count.
    Curve steep({{1, 0, 0, 0}, {0, 0, 0, 4}});
    EXPECT_GT(steep.evaluate(0.25f), 0.4f);
    EXPECT_FLOAT_EQ(Curve::constant(3).evaluate(10), 3);
    EXPECT_FLOAT_EQ(Curve().evaluate(1), 0);
}

TEST(Random, BoundsAndSeeding) {
    Random::seed(42);
    std::set<int32_t> ints;
    bool saw_low_float = false, saw_high_float = false;
    for (int i = 0; i < 2000; ++i) {
        int32_t v = Random::range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ints.insert(v);
        float f = Random::range(1.0f, 1.5f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 1.5f);
        saw_low_float |= f < 1.05f;
        saw_high_float |= f > 1.45f;
    }
    EXPECT_EQ(ints.size(), 3u);
    EXPECT_TRUE(saw_low_float && saw_high_float);
    EXPECT_EQ(Random::range(5, 5), 5);
    EXPECT_EQ(Random::range(5, 2), 5);
    EXPECT_EQ(Random::range(2.0f, 2.0f), 2.0f);

    Random::seed(7);
    int32_t a = Random::range(0, 1000000);
    Random::seed(7);
    EXPECT_EQ(Random::range(0, 1000000), a);

    // The widest spans still land inside.
    for (int i = 0; i < 100; ++i) {
        int32_t w = Random::range(INT32_MIN, INT32_MAX);
        ASSERT_LT(w, INT32_MAX);
    }
}

// A seed gives the same draws with every C++ library and platform, so a seeded round replays anywhere.
TEST(Random, SeededDrawsArePinned) {
    Random::seed(2024);
    std::vector<int32_t> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(Random::range(0, 6));
    ints.push_back(Random::range(-1000, 1000));
    ints.push_back(Random::range(INT32_MIN, INT32_MAX));
    std::vector<float> reals{Random::value(), Random::range(10.0f, 21.0f)};
    EXPECT_EQ(ints, (std::vector<int32_t>{3, 4, 1, 2, 0, 0, 872, 286989069}));
    EXPECT_FLOAT_EQ(reals[0], 0.23346521f);
    EXPECT_FLOAT_EQ(reals[1], 15.876535f);
}

}  // namespace
}  // namespace engine
