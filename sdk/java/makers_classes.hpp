// SPDX-License-Identifier: MIT
// The Java classes the game crosses into: a run on a real JVM loads them all before it starts, so a jar that
// lacks one stops the run at start-up instead of failing quietly inside the first call that needs it.
#pragma once
#include <string_view>
#include <vector>

#include "sdk/java/bridge.hpp"
#include "sdk/java/qiroads/qiro_sdk.hpp"
#include "sdk/java/support_library.hpp"

namespace sdk::java {

inline std::vector<std::string_view> makers_classes() {
    return {player_class,       support_class,          support_interface,       quit_class,
            qiroads::sdk_class, qiroads::sdk_interface, qiroads::notifier_class, qiroads::notifier_interface};
}

}  // namespace sdk::java
