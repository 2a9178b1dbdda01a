// SPDX-License-Identifier: MIT
// Every identifier the ad manager hands to the ads SDK: the application, three price tiers of banner and
// interstitial units, the rewarded-video unit, and the package identifier for store links.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.hpp"

namespace engine::scene_io {
class Registry;
}
void register_admob_components(engine::scene_io::Registry& reg);

namespace QiroSDKOnlyAdmob {

class AdmobPlatform : public engine::Component {
  public:
    AdmobPlatform() { wants_frame = false; }

    virtual AdmobPlatform* Init(bool _isTest) = 0;

  protected:
    virtual void SetAdmobAppID(std::string _admobAppID);
    virtual void SetAdmobBannersID(std::string _bannerLow, std::string _bannerMedium,
                                   std::string _bannerHigh);
    virtual void SetAdmobIntersID(std::string _interLow, std::string _interMedium, std::string _interHigh);
    virtual void SetAdmobRewardID(std::string _rewardLow);

  public:
    virtual std::string GetAppIdentifier();
    virtual std::string GetAdmobAppID();
    virtual std::string GetAdmobBannerID(int32_t _index);
    virtual std::string GetAdmobInterID(int32_t _index);
    virtual std::string GetAdmobRewardID();

    int32_t GetAdmobBannerCount() { return 3; }
    int32_t GetAdmobInterCount() { return 3; }
    int32_t GetAdmobRewardCount() { return 1; }

  private:
    std::string m_appIdentifier;
    std::string m_admobAppID = "unexpected_platform";
    std::string m_bannerLow;
    std::string m_bannerMedium;
    std::string m_bannerHigh;
    std::string m_interLow;
    std::string m_interMedium;
    std::string m_interHigh;
    std::string m_rewardLow;

    friend void ::register_admob_components(engine::scene_io::Registry& reg);
};

}  // namespace QiroSDKOnlyAdmob
