// SPDX-License-Identifier: MIT
// An axis-aligned box in the object's space (centre and size scaled by the object's world scale).
#pragma once
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/trace.hpp"

namespace engine {

class BoxCollider : public Component {
  public:
    BoxCollider() { wants_frame = false; }
    Vec3 center{};
    Vec3 size{1, 1, 1};
    bool enabled = true;

    // Traced as `enabled` when it changes; the loader and tests may still set the field itself.
    void set_enabled(bool on) {
        if (on == enabled) return;
        enabled = on;
        Trace::enabled(object(), "BoxCollider", on);
    }
};

}  // namespace engine
