/*
 * Holds the ad identifiers as plain strings: protected setters take them in, and public getters
 * hand out copies by tier index. A tier that was never set reads as an empty string.
 * QBannerView::Init and QInterView::Load ask here each time they build an SDK object.
 */
#include "ads/admob_only/AdmobPlatform.hpp"

namespace QiroSDKOnlyAdmob {

// Until a subclass calls this, GetAdmobAppID returns "unexpected_platform".
void AdmobPlatform::SetAdmobAppID(std::string _admobAppID) {
    m_admobAppID = std::move(_admobAppID);
}

// The order low, medium, high matches the indices 0, 1, 2 of GetAdmobBannerID, and the waterfall
// starts at 2.
void AdmobPlatform::SetAdmobBannersID(std::string _bannerLow, std::string _bannerMedium,
                                      std::string _bannerHigh) {
    m_bannerLow = std::move(_bannerLow);
    m_bannerMedium = std::move(_bannerMedium);
    m_bannerHigh = std::move(_bannerHigh);
}

void AdmobPlatform::SetAdmobIntersID(std::string _interLow, std::string _interMedium,
                                     std::string _interHigh) {
    m_interLow = std::move(_interLow);
    m_interMedium = std::move(_interMedium);
    m_interHigh = std::move(_interHigh);
}

void AdmobPlatform::SetAdmobRewardID(std::string _rewardLow) {
    m_rewardLow = std::move(_rewardLow);
}

// None of the setters above fills this one.
std::string AdmobPlatform::GetAppIdentifier() {
    return m_appIdentifier;
}
std::string AdmobPlatform::GetAdmobAppID() {
    return m_admobAppID;
}

// Any index other than 1 and 2 is the low tier, so no index is out of range.
std::string AdmobPlatform::GetAdmobBannerID(int32_t _index) {
    return _index == 1 ? m_bannerMedium : _index == 2 ? m_bannerHigh : m_bannerLow;
}
std::string AdmobPlatform::GetAdmobInterID(int32_t _index) {
    return _index == 1 ? m_interMedium : _index == 2 ? m_interHigh : m_interLow;
}
std::string AdmobPlatform::GetAdmobRewardID() {
    return m_rewardLow;
}

}  // namespace QiroSDKOnlyAdmob
