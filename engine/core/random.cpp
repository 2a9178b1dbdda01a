#include "engine/core/random.hpp"

#include <random>

#include "engine/core/context.hpp"

namespace engine {
namespace {

// std::mt19937_64 is defined bit for bit; the library's distributions are not, so the mappings below are ours
// and a seed gives the same draws with every C++ library.
struct Generator {
    std::mt19937_64 g{std::random_device{}()};
};
std::mt19937_64& generator() {
    return Context::current().get<Generator>().g;
}

uint32_t next32() {
    return static_cast<uint32_t>(generator()() >> 32);
}

// Uniform in [0, span) for 0 < span <= 2^32: multiply-and-shift with rejection of the biased low products
// (Lemire, "Fast random integer generation in an interval", 2019).
uint32_t below(uint64_t span) {
    if (span > UINT32_MAX) return next32();
    const auto s = static_cast<uint32_t>(span);
    uint64_t m = uint64_t{next32()} * s;
    auto low = static_cast<uint32_t>(m);
    if (low < s) {
        const uint32_t threshold = static_cast<uint32_t>(-s) % s;
        while (low < threshold) {
            m = uint64_t{next32()} * s;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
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
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(static_cast<int64_t>(min) + below(span));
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
