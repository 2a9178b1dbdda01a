// SPDX-License-Identifier: MIT
// The base of every ad unit of the ad manager: its tier, its load status and the building of ad requests.
#pragma once
#include <cstdint>

#include "sdk/mobile_ads/mobile_ads.hpp"

namespace QiroSDKOnlyAdmob {

enum class AdUnitLoadStatus : int32_t { none = 0, loading = 1, ready = 2, failed = 3 };

class IQAdUnitType {
  public:
    virtual ~IQAdUnitType() = default;
    // A fresh request, tagged for child-directed treatment as the ad manager is set.
    sdk::mobile_ads::AdRequest CreateAdRequest();

    AdUnitLoadStatus me_adUnitLoadStatus = AdUnitLoadStatus::none;

  protected:
    int32_t m_index = 0;
};

}  // namespace QiroSDKOnlyAdmob
