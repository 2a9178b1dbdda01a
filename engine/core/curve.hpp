// SPDX-License-Identifier: MIT
// Animation curves: keyframes with in/out tangents, cubic Hermite between keys, clamped outside them.
#pragma once
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0, value = 0, in_tangent = 0, out_tangent = 0;
};

class Curve {
  public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);
    static Curve linear(float t0, float v0, float t1, float v1);
    static Curve constant(float v);

    float evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

  private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace engine
