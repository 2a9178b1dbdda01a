// SPDX-License-Identifier: MIT
// The codes the native ad SDK reports with every ad event. The enumerator names are printed as they stand
// in the notifier log lines, so they keep their leading underscore.
#pragma once
#include <cstdint>
#include <string>

namespace QiroPlugin::Support {

class Enums {
  public:
    enum class EAdUnitType : int32_t { _BANNER = 0, _INTERSTITIAL = 1, _REWARD = 2, _ERROR = -99 };

    enum class EAdNetworkType : int32_t {
        _CROSS_PROMOTION = 0,
        _EXCHANGE = 1,
        _QIRO_ADVERTISING = 2,
        _ADMOB = 3,
        _FACEBOOK = 4,
        _NUVEX_ADS = 5,
        _ERROR = -99
    };

    enum class EAdUnitPrice : int32_t { _LOW = 0, _MEDIUM = 1, _HIGH = 2 };
};

// The enumerator's name, or the code in decimal digits when no enumerator has it (the native side passes
// codes through unchecked).
std::string ToString(Enums::EAdUnitType e);
std::string ToString(Enums::EAdNetworkType e);
std::string ToString(Enums::EAdUnitPrice e);

}  // namespace QiroPlugin::Support
