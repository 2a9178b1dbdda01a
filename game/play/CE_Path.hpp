// SPDX-License-Identifier: MIT
// One route from a start point of a level to a gate: its legs in walking order.
#pragma once
#include <vector>

#include "game/play/CE_PathPoint.hpp"

class CE_Path {
  public:
    std::vector<CE_PathPoint> mm_pathPoint;
};
