// SPDX-License-Identifier: MIT
// Ad unit data for the iOS build: the store is the App Store, the store identifier set on the component.
#pragma once
#include "ads/plugin/support/AdUnitData.hpp"

namespace QiroPlugin::Main {

class AdUnitsiOS : public Support::AdUnitData {
  public:
    std::string GetStoreIdentifier() override { return m_storeIdentifier; }
    std::string GetUrlRate() override;
    std::string GetUrlSite(std::string _urlYourSite) override;
    std::string GetUrlMoreGames(std::string _DeveloperName) override;

    template <class Builder>
    static void RegisterFields(Builder& b) {
        AdUnitData::RegisterFields(b);
        b.field("m_storeIdentifier", &AdUnitsiOS::m_storeIdentifier);
    }

  private:
    std::string m_storeIdentifier;
};

}  // namespace QiroPlugin::Main
