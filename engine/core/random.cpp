#include "engine/core/random.hpp"

#include <random>

namespace engine {
namespace {

std::mt19937_64& generator() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

// Uniform in [0, 1], both ends possible: 24 random bits over 2^24 - 1.
float unit() {
    constexpr uint64_t steps = (uint64_t{1} << 24) - 1;
    return static_cast<float>(static_cast<double>(generator()() >> 40) / static_cast<double>(steps));
}

}  // namespace

void Random::seed(uint64_t s) {
    generator().seed(s);
}

int32_t Random::range(int32_t min, int32_t max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int64_t> d(min, static_cast<int64_t>(max) - 1);
    return static_cast<int32_t>(d(generator()));
}

float Random::range(float min, float max) {
    float v = min + (max - min) * unit();
    // Rounding can step just past an end; keep the promise of the closed range.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    return v > min ? min : (v < max ? max : v);
}

float Random::value() {
    return unit();
}

}  // namespace engine
