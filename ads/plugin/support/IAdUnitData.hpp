// SPDX-License-Identifier: MIT
// The ad unit identifiers of every network and price tier, as the native SDK is given them.
#pragma once
#include <string>

namespace QiroPlugin::Support {

class IAdUnitData {
  public:
    virtual ~IAdUnitData() = default;
    virtual std::string GetAdmobBannerLow() = 0;
    virtual std::string GetAdmobBannerMedium() = 0;
    virtual std::string GetAdmobBannerHigh() = 0;
    virtual std::string GetAdmobInterstitialLow() = 0;
    virtual std::string GetAdmobInterstitialMedium() = 0;
    virtual std::string GetAdmobInterstitialHigh() = 0;
    virtual std::string GetAdmobRewardLow() = 0;
    virtual std::string GetFacebookBannerLow() = 0;
    virtual std::string GetFacebookBannerMedium() = 0;
    virtual std::string GetFacebookBannerHigh() = 0;
    virtual std::string GetFacebookInterstitialLow() = 0;
    virtual std::string GetFacebookInterstitialMedium() = 0;
    virtual std::string GetFacebookInterstitialHigh() = 0;
    virtual std::string GetFacebookRewardLow() = 0;
    virtual std::string GetNuvexGameId() = 0;
};

}  // namespace QiroPlugin::Support
