// SPDX-License-Identifier: MIT
// Names of the Java classes and interfaces the Android side of the plugin talks to.
#pragma once
#include <string_view>

#include "sdk/java/bridge.hpp"

namespace QiroPlugin::Support {

class Utils {
  public:
    static constexpr std::string_view QiroSDK = "com.qiroads.qiroplugin.QiroSDK";
    static constexpr std::string_view IOnNuvexSDK = "com.qiroads.qiroplugin.IOnNuvexSDK";
    static constexpr std::string_view NotifierAdUnitType = "com.qiroads.qiroplugin.NotifierAdUnitType";
    static constexpr std::string_view IOnNotifier = "com.qiroads.qiroplugin.IOnNotifier";
    // The engine's Java player class, which holds the running activity in "currentActivity".
    static constexpr std::string_view JavaPlayer = sdk::java::player_class;
};

}  // namespace QiroPlugin::Support
