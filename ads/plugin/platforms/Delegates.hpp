// Callback types of the plugin.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/delegate.hpp"

namespace QiroPlugin::Platforms {
using OnGetInstance = engine::Delegate<void()>;
using OnAppTryQuit = engine::Delegate<void(int32_t)>;
using OnPopupsShow = engine::Delegate<void(std::string, int32_t)>;
}  // namespace QiroPlugin::Platforms

namespace QiroPlugin::Support {
using OnRewardedNotifier = engine::Delegate<void(bool, std::string, std::string)>;
}  // namespace QiroPlugin::Support
