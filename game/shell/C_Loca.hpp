// SPDX-License-Identifier: MIT
// One level: its start points and end gates, and showing or hiding its object.
#pragma once
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"

class C_PointEnd;

class C_Loca : public engine::Component {
  public:
    std::vector<engine::Transform*> mmh_pointStart;
    std::vector<C_PointEnd*> mmh_pointEnd;

    C_Loca() { wants_frame = false; }

    void f_Show();
    void f_Hide();
};
