// SPDX-License-Identifier: MIT
// The one shared, seedable random generator.
#pragma once
#include <cstdint>

namespace engine {

class Random {
  public:
    static void seed(uint64_t s);
    // Uniform integer in [min, max); returns min when max <= min.
    static int32_t range(int32_t min, int32_t max);
    // Uniform real in [min, max], both ends possible.
    static float range(float min, float max);
    // Uniform real in [0, 1].
    static float value();
};

}  // namespace engine
