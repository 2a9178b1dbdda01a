// SPDX-License-Identifier: MIT
// Per-platform ad unit data: the identifiers set on the component in the scene or template file, and the
// store and site address builders that each platform fills in.
#pragma once
#include <string>

#include "ads/plugin/support/IAdUnitData.hpp"
#include "engine/core/component.hpp"

namespace QiroPlugin::Support {

// Holds the ad unit identifiers for one platform. The fields are private and have no setters;
// RegisterFields exposes them to the scene loader, and the rest of the program reads them through
// the getters. The class is abstract because the address builders are pure virtual, so a scene
// carries a concrete type such as AdUnitsAndroid.
class AdUnitData : public engine::Component, public IAdUnitData {
  public:
    // This class only holds data and has no work to do per frame. A subclass that needs frames has
    // to set the flag again in its own constructor, which runs after this one.
    AdUnitData() { wants_frame = false; }

    // Like the getters below, this returns a copy, so changing the result leaves the component
    // untouched. An identifier that was not set in the file comes back as an empty string.
    std::string GetAdmobBannerLow() override { return m_admobBannerLow; }
    std::string GetAdmobBannerMedium() override { return m_admobBannerMedium; }
    std::string GetAdmobBannerHigh() override { return m_admobBannerHigh; }
    std::string GetAdmobInterstitialLow() override { return m_admobInterstitialLow; }
    std::string GetAdmobInterstitialMedium() override { return m_admobInterstitialMedium; }
    std::string GetAdmobInterstitialHigh() override { return m_admobInterstitialHigh; }
    // Rewards have a single price level, so each of the two networks has seven identifiers: three
    // banner, three interstitial and one reward.
    std::string GetAdmobRewardLow() override { return m_admobRewardLow; }
    std::string GetFacebookBannerLow() override { return m_facebookBannerLow; }
    std::string GetFacebookBannerMedium() override { return m_facebookBannerMedium; }
    std::string GetFacebookBannerHigh() override { return m_facebookBannerHigh; }
    std::string GetFacebookInterstitialLow() override { return m_facebookInterstitialLow; }
    std::string GetFacebookInterstitialMedium() override { return m_facebookInterstitialMedium; }
    std::string GetFacebookInterstitialHigh() override { return m_facebookInterstitialHigh; }
    std::string GetFacebookRewardLow() override { return m_facebookRewardLow; }
    std::string GetNuvexGameId() override { return m_nuvexGameId; }

    // Empty unless a platform overrides it, so callers must cope with a missing identifier.
    virtual std::string GetStoreIdentifier() { return {}; }
    // The three address builders have no default, so a new platform has to supply each of them
    // before its component can be created.
    virtual std::string GetUrlRate() = 0;
    virtual std::string GetUrlSite(std::string _urlYourSite) = 0;
    virtual std::string GetUrlMoreGames(std::string _DeveloperName) = 0;

    // Kept for the configuration's shape; nothing reads or writes them.
    static inline bool m_isTesting = false;
    static inline bool m_isCOPPA = false;
    // register_plugin_components binds the scene keys of these names to the QManager members
    // instead, so a value set in the scene does not show up here.
    static inline std::string m_qiroAdsAccountId;
    static inline std::string m_qiroAdsToken;
    static inline bool m_isAdmob = false;
    static inline bool m_isFacebook = false;
    static inline bool m_isNuvexAds = false;
    static inline bool m_isQiroAdvertising = false;
    static inline bool m_isCrossPromotion = false;
    static inline bool m_isExchange = false;
    static inline std::string m_admobAppId;
    static inline std::string m_facebookAppId;

    // The identifier fields for the scene loader (a TypeBuilder of the concrete component).
    template <class Builder>
    static void RegisterFields(Builder& b) {
        // The quoted names are the keys used in scene files, so renaming one breaks existing
        // scenes. Taking the address of private fields works because this is a member function. A
        // new identifier needs a field, a getter and a line here.
        b.field("m_admobBannerLow", &AdUnitData::m_admobBannerLow);
        b.field("m_admobBannerMedium", &AdUnitData::m_admobBannerMedium);
        b.field("m_admobBannerHigh", &AdUnitData::m_admobBannerHigh);
        b.field("m_admobInterstitialLow", &AdUnitData::m_admobInterstitialLow);
        b.field("m_admobInterstitialMedium", &AdUnitData::m_admobInterstitialMedium);
        b.field("m_admobInterstitialHigh", &AdUnitData::m_admobInterstitialHigh);
        b.field("m_admobRewardLow", &AdUnitData::m_admobRewardLow);
        b.field("m_facebookBannerLow", &AdUnitData::m_facebookBannerLow);
        b.field("m_facebookBannerMedium", &AdUnitData::m_facebookBannerMedium);
        b.field("m_facebookBannerHigh", &AdUnitData::m_facebookBannerHigh);
        b.field("m_facebookInterstitialLow", &AdUnitData::m_facebookInterstitialLow);
        b.field("m_facebookInterstitialMedium", &AdUnitData::m_facebookInterstitialMedium);
        b.field("m_facebookInterstitialHigh", &AdUnitData::m_facebookInterstitialHigh);
        b.field("m_facebookRewardLow", &AdUnitData::m_facebookRewardLow);
        b.field("m_nuvexGameId", &AdUnitData::m_nuvexGameId);
    }

  protected:
    // The default discards its argument, matching GetStoreIdentifier, which returns an empty
    // string; a platform that keeps an identifier has to override both.
    virtual void SetStoreIdentifier(std::string _storeIdentifier) { (void)_storeIdentifier; }

  private:
    std::string m_admobBannerLow;
    std::string m_admobBannerMedium;
    std::string m_admobBannerHigh;
    std::string m_admobInterstitialLow;
    std::string m_admobInterstitialMedium;
    std::string m_admobInterstitialHigh;
    std::string m_admobRewardLow;
    std::string m_facebookBannerLow;
    std::string m_facebookBannerMedium;
    std::string m_facebookBannerHigh;
    std::string m_facebookInterstitialLow;
    std::string m_facebookInterstitialMedium;
    std::string m_facebookInterstitialHigh;
    std::string m_facebookRewardLow;
    std::string m_nuvexGameId;
};

}  // namespace QiroPlugin::Support
