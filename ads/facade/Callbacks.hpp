// SPDX-License-Identifier: MIT
// The callback types shared by the ad layers. Each is a single-cast delegate bound to one receiver and
// operation.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/delegate.hpp"

namespace QiroPlugin::Platforms {
// Answer of the native quit dialog: below 0 the Back key, 0 continue, above 0 exit.
using OnAppTryQuit = engine::Delegate<void(int32_t)>;
// Answer of a native pop-up: the requester's text handed back, and the button (1 yes, 0 later, -99 cancel,
// other negative values the Back key).
using OnPopupsShow = engine::Delegate<void(std::string, int32_t)>;
// The plugin's native side is ready.
using OnGetInstance = engine::Delegate<void()>;
}  // namespace QiroPlugin::Platforms

namespace QiroPlugin::Support {
// Result of a rewarded video: whether the reward was earned, and the requester's key and value.
using OnRewardedNotifier = engine::Delegate<void(bool, std::string, std::string)>;
}  // namespace QiroPlugin::Support
