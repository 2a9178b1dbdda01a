// SPDX-License-Identifier: MIT
// What would stop the ad layer at start-up, found without starting it: the two templates the facade clones
// ("_QiroManager", "_QiroSDKOnlyAdmob") are read and their components made, but nothing of them runs.
#pragma once
#include <string>
#include <vector>

namespace QiroPlugin::Support {

// One finding a line ("FILE: at JSON_PATH: MESSAGE", or "_QiroSDKOnlyAdmob: ..."); none when the layer can
// start.
std::vector<std::string> check_ad_templates();

}  // namespace QiroPlugin::Support
