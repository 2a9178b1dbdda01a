// SPDX-License-Identifier: MIT
// Ad unit data for the Android build: the store is Google Play, the store identifier the package identifier.
#pragma once
#include "ads/plugin/support/AdUnitData.hpp"

namespace QiroPlugin::Main {

class AdUnitsAndroid : public Support::AdUnitData {
  public:
    std::string GetStoreIdentifier() override;
    std::string GetUrlRate() override;
    std::string GetUrlSite(std::string _urlYourSite) override;
    std::string GetUrlMoreGames(std::string _DeveloperName) override;

    // Kept for the configuration's shape; nothing uses them.
    static inline bool m_isAdmobBanner = false;
    static inline bool m_isAdmobInterstitial = false;
    static inline bool m_isfacebookBanner = false;
    static inline bool m_isfacebookInterstitial = false;

  private:
    std::string m_storeIdentifier;
};

}  // namespace QiroPlugin::Main
