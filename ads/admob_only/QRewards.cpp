#include "ads/admob_only/QRewards.hpp"

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "engine/core/clock.hpp"

namespace QiroSDKOnlyAdmob {

using sdk::mobile_ads::AdEvent;
using sdk::mobile_ads::AdFailedEvent;
using sdk::mobile_ads::RewardBasedVideoAd;
using sdk::mobile_ads::RewardEvent;

QRewards* QRewards::mc_this = nullptr;
float QRewards::m_lastShowTime = -100;

QRewards::QRewards() {
    if (mc_this) return;
    mc_this = this;
    m_rewardView = std::make_unique<QRewardView>(0);
    m_rewardView->Create();
    m_rewardView->Load();
}

QRewards::~QRewards() {
    if (mc_this == this) mc_this = nullptr;
}

void QRewards::Show(bool _isRewardShowIgnory, QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier,
                    std::string _rewardKey, std::string _rewardValue) {
    if (_isRewardShowIgnory) {
        m_rewardView->Show(_onRewardedNotifier, std::move(_rewardKey), std::move(_rewardValue));
        return;
    }
    float now = engine::Time::time();
    if (!(m_lastShowTime < now)) {
        _onRewardedNotifier(false, std::move(_rewardKey), std::move(_rewardValue));
        return;
    }
    if (m_rewardView->Show(_onRewardedNotifier, std::move(_rewardKey), std::move(_rewardValue)))
        m_lastShowTime = engine::Time::time() + QiroSDKOnlyAdmob::getInstance()->m_showRewardPeriod;
}

// The retry of an old failure: a video that became ready since, or a load under way, is kept; loading
// again would throw the ready one away.
void QRewards::Load() {
    auto status = m_rewardView->me_adUnitLoadStatus;
    if (status == AdUnitLoadStatus::ready || status == AdUnitLoadStatus::loading) return;
    m_rewardView->Load();
}

void QRewards::SetLoadStatus(bool _statusLoad) {
    if (mDel_onLoadingStatus) mDel_onLoadingStatus(_statusLoad);
}

bool QRewards::AddLoadingStatus(delegateLoadingStatus _onLoadingStatus) {
    mDel_onLoadingStatus = _onLoadingStatus;
    return m_rewardView->me_adUnitLoadStatus == AdUnitLoadStatus::ready;
}

void QRewards::RemoveLoadingStatus() {
    mDel_onLoadingStatus = {};
}

void QRewards::reset_for_tests() {
    mc_this = nullptr;
    m_lastShowTime = -100;
    QRewardView::reset_for_tests();
}

// ---- QRewardView ----------------------------------------------------------------------------------------

bool QRewardView::m_isInit = false;
QiroPlugin::Support::OnRewardedNotifier QRewardView::m_onRewardedNotifier;
std::string QRewardView::m_key;
std::string QRewardView::m_value;

QRewardView::QRewardView(int32_t) {
    m_index = 0;
}

// In a run the unit lives as long as the app. When it does not (a second runtime, tests), the shared
// object must not keep calling a unit that is gone: its connections end with it, and the next unit
// subscribes again.
QRewardView::~QRewardView() {
    if (!m_rewardView) return;
    m_isInit = false;
    m_onRewardedNotifier = {};
}

void QRewardView::Create() {
    if (m_isInit) return;
    m_rewardView = &RewardBasedVideoAd::instance();
    m_viewEvents += m_rewardView->on_ad_loaded.connect(
        AdEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoLoaded>(this));
    m_viewEvents += m_rewardView->on_ad_failed_to_load.connect(
        AdFailedEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoFailedToLoad>(this));
    m_viewEvents += m_rewardView->on_ad_failed_to_show.connect(
        AdFailedEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoFailedToShow>(this));
    m_viewEvents += m_rewardView->on_ad_opening.connect(
        AdEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoOpened>(this));
    m_viewEvents += m_rewardView->on_ad_started.connect(
        AdEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoStarted>(this));
    m_viewEvents += m_rewardView->on_ad_rewarded.connect(
        RewardEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoRewarded>(this));
    m_viewEvents += m_rewardView->on_ad_closed.connect(
        AdEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoClosed>(this));
    m_viewEvents += m_rewardView->on_ad_leaving_application.connect(
        AdEvent::Handler::bind<&QRewardView::OnHandleRewardBasedVideoLeftApplication>(this));
    m_isInit = true;
}

void QRewardView::Load() {
    me_adUnitLoadStatus = AdUnitLoadStatus::loading;
    RewardBasedVideoAd::instance().load_ad(
        CreateAdRequest(), QiroSDKOnlyAdmob::getInstance()->mc_admobPlatform->GetAdmobRewardID());
}

bool QRewardView::Show(QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier, std::string _key,
                       std::string _value) {
    // Every request is answered once: one that comes while a video of an earlier request is still pending,
    // or while any full-screen ad is up, hears false now and leaves the pending one alone.
    if (m_onRewardedNotifier || sdk::mobile_ads::Screen::fullscreen()) {
        _onRewardedNotifier(false, std::move(_key), std::move(_value));
        return false;
    }
    m_onRewardedNotifier = _onRewardedNotifier;
    m_key = std::move(_key);
    m_value = std::move(_value);
    auto& ad = RewardBasedVideoAd::instance();
    if (ad.is_loaded()) {
        ad.show();
        if (ad.is_showing()) return true;
        OnFinish(false);  // refused by the SDK; its event finds no request left to answer
        return false;
    }
    OnFinish(false);
    Load();
    return false;
}

void QRewardView::listener(bool _isLoad) {
    if (QRewards::mc_this && QRewards::mc_this->mDel_onLoadingStatus)
        QRewards::mc_this->mDel_onLoadingStatus(_isLoad);
}

void QRewardView::OnHandleRewardBasedVideoLoaded(void*, const sdk::mobile_ads::EventArgs&) {
    me_adUnitLoadStatus = AdUnitLoadStatus::ready;
    listener(true);
}

void QRewardView::OnHandleRewardBasedVideoFailedToLoad(void*,
                                                       const sdk::mobile_ads::AdFailedToLoadEventArgs&) {
    me_adUnitLoadStatus = AdUnitLoadStatus::failed;
    listener(false);
    auto* admob = QiroSDKOnlyAdmob::getInstance();
    admob->start_routine("IERewardLoad", admob->IERewardLoad());
}

void QRewardView::OnHandleRewardBasedVideoFailedToShow(void*,
                                                       const sdk::mobile_ads::AdFailedToLoadEventArgs&) {
    OnFinish(false);
}

void QRewardView::OnHandleRewardBasedVideoOpened(void*, const sdk::mobile_ads::EventArgs&) {}
void QRewardView::OnHandleRewardBasedVideoStarted(void*, const sdk::mobile_ads::EventArgs&) {}

void QRewardView::OnHandleRewardBasedVideoClosed(void*, const sdk::mobile_ads::EventArgs&) {
    // A reload made while the video was up (a retry, a request that found nothing) is kept: loading again
    // now would throw its answer away.
    auto& ad = RewardBasedVideoAd::instance();
    if (ad.is_loaded()) {
        me_adUnitLoadStatus = AdUnitLoadStatus::ready;
    } else {
        listener(false);
        if (ad.is_loading()) {
            me_adUnitLoadStatus = AdUnitLoadStatus::loading;
        } else {
            me_adUnitLoadStatus = AdUnitLoadStatus::none;
            Load();
        }
    }
    OnFinish(false);
}

void QRewardView::OnHandleRewardBasedVideoRewarded(void*, const sdk::mobile_ads::Reward&) {
    OnFinish(true);
}

void QRewardView::OnHandleRewardBasedVideoLeftApplication(void*, const sdk::mobile_ads::EventArgs&) {}

void QRewardView::OnFinish(bool _isFinish) {
    if (!m_onRewardedNotifier) return;
    // Cleared before the call: a requester that asks again from its callback starts a new request.
    auto callback = m_onRewardedNotifier;
    m_onRewardedNotifier = {};
    callback(_isFinish, m_key, m_value);
}

void QRewardView::reset_for_tests() {
    m_isInit = false;
    m_onRewardedNotifier = {};
    m_key.clear();
    m_value.clear();
}

}  // namespace QiroSDKOnlyAdmob
