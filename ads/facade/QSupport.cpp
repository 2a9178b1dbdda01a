#include "ads/facade/QSupport.hpp"

#include "ads/facade/QiroManager.hpp"

bool QSupport::m_isDisableAds = false;

namespace {
// The facade is made by the scene controller at start; a call before that makes it (and gets no instance
// from that creating call), and must not crash.
QiroManager* facade() {
    return QiroManager::getInstance();
}
}  // namespace
QSupport::delegateDisableAds QSupport::mf_delegateDisableAds;

void QSupport::InterstitialShow() {
    if (m_isDisableAds) return;
    if (auto* f = facade()) f->InterstitialShow();
}

void QSupport::RewardShow(QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier, std::string _key,
                          std::string _value) {
    if (m_isDisableAds) return;
    if (auto* f = facade()) f->RewardShow(_onRewardedNotifier, std::move(_key), std::move(_value));
}

void QSupport::RewardShowIgnore(QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier, std::string _key,
                                std::string _value) {
    if (auto* f = facade()) f->RewardShowIgnore(_onRewardedNotifier, std::move(_key), std::move(_value));
}

void QSupport::DisableAds(delegateDisableAds _delegateDisableAds) {
    mf_delegateDisableAds = _delegateDisableAds;
    OnDisableAds(true);
}

void QSupport::OnDisableAds(bool _isDisableAds) {
    if (_isDisableAds)
        if (auto* f = facade()) f->BannerHide();
    m_isDisableAds = _isDisableAds;
    if (mf_delegateDisableAds) {
        // Emptied before the call, so a callback that turns ads off again does not run itself twice.
        auto callback = mf_delegateDisableAds;
        mf_delegateDisableAds = {};
        callback(_isDisableAds);
    }
}

void QSupport::reset_for_tests() {
    m_isDisableAds = false;
    mf_delegateDisableAds = {};
}
