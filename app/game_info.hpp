// SPDX-License-Identifier: MIT
// The game's identity as the engine is told it: package identifier, window title, folder names.
#pragma once
#include "engine/app/game_info.hpp"

namespace mobgates {

const engine::GameInfo& game_info();

}  // namespace mobgates
