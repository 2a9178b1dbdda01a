/*
 * Each operation looks up the ad manager and forwards its arguments, so intervals, pop-ups and
 * callbacks are handled there and not here. Without a manager these calls throw before anything is
 * done, and the caller must expect that. AppQuit is the exception and falls back to ending the app
 * directly. The advertising settings held by this component are not consulted when forwarding.
 */
#include "ads/facade/QManager.hpp"

#include <stdexcept>

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "engine/app/app.hpp"
#include "engine/core/log.hpp"

namespace QiroPlugin::Support {

namespace {
// A template without the ad manager is a fault of the scene data: the call is aborted with an error, it does
// not crash the game.
QiroSDKOnlyAdmob::QiroSDKOnlyAdmob& admob() {
    // Looked up for each call instead of being kept, so this component holds no pointer that could
    // outlive the manager.
    auto* m = QiroSDKOnlyAdmob::QiroSDKOnlyAdmob::getInstance();
    if (!m) throw std::runtime_error("the ad manager \"_QiroSDKOnlyAdmob\" is missing");
    return *m;
}
}  // namespace

QManager::QManager() : m_bannerGravity(BannerGravity::Bottom) {
    // The component acts only when called, so it asks for no per-frame work.
    wants_frame = false;
}

void QManager::on_create() {
    // An empty token is skipped, as there is nothing to hide.
    if (!m_qiroAdsToken.empty()) engine::Secrets::add(m_qiroAdsToken);
}

void QManager::BannerShow() {
    admob().BannerShow();
}
void QManager::BannerHide() {
    admob().BannerHide();
}
float QManager::BannerGetHeight() {
    return admob().GetBannerHeight();
}
void QManager::InterstitialShow() {
    admob().InterstitialShow();
}
// The result is the manager's own answer, passed on unchanged.
bool QManager::RewardAddLoadingStatus(QiroSDKOnlyAdmob::QRewards::delegateLoadingStatus _onLoadingStatus) {
    return admob().AddLoadingStatus(_onLoadingStatus);
}
void QManager::RewardRemoveLoadingStatus() {
    admob().RemoveLoadingStatus();
}
void QManager::RewardShow(OnRewardedNotifier _onRewardedNotifier, std::string _key, std::string _value) {
    // The first argument tells the manager whether to ignore the rewarded video's interval; false
    // keeps it.
    admob().RewardShow(false, _onRewardedNotifier, std::move(_key), std::move(_value));
}
void QManager::RewardShowIgnore(OnRewardedNotifier _onRewardedNotifier, std::string _key,
                                std::string _value) {
    // True skips the interval check; the callback, key and value travel as in RewardShow.
    admob().RewardShow(true, _onRewardedNotifier, std::move(_key), std::move(_value));
}
void QManager::ToastShow(int32_t _showTime, std::string _message) {
    admob().ToastShow(_showTime, std::move(_message));
}
void QManager::PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                          std::string _title, std::string _mess, std::string _butYes) {
    // The texts are moved on to spare copies, so the parameters must not be read after this call.
    // The number of button texts picks the manager's overload: one here, two or three in the
    // versions below.
    admob().PopupsShow(_onPopupsShow, std::move(_callBackParams), std::move(_title), std::move(_mess),
                       std::move(_butYes));
}
void QManager::PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                          std::string _title, std::string _mess, std::string _butYes, std::string _butNo) {
    admob().PopupsShow(_onPopupsShow, std::move(_callBackParams), std::move(_title), std::move(_mess),
                       std::move(_butYes), std::move(_butNo));
}
void QManager::PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                          std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                          std::string _butLaiter) {
    admob().PopupsShow(_onPopupsShow, std::move(_callBackParams), std::move(_title), std::move(_mess),
                       std::move(_butYes), std::move(_butNo), std::move(_butLaiter));
}
void QManager::RateApp() {
    admob().RateApp();
}
void QManager::OpenSite() {
    admob().OpenSite();
}
void QManager::MoreGames() {
    admob().MoreGames();
}
// Starts the quit request, which may still be answered with continue, whereas AppQuit ends the app
// without asking here. It has no fallback and throws when the manager is missing.
void QManager::AppTryQuit() {
    admob().AppTryQuit();
}
void QManager::AppQuit() {
    // Ending the app must work even without the ad manager.
    if (auto* m = QiroSDKOnlyAdmob::QiroSDKOnlyAdmob::getInstance())
        m->AppQuit();
    else
        engine::App::quit();
}

}  // namespace QiroPlugin::Support
