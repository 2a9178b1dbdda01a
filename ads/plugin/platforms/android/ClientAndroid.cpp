/*
 * Connects the plugin's client interface with the Java SDK object in both directions. The
 * constructor obtains that object from the static "Init" and keeps it in the static mc_qiroSdk,
 * which the outgoing methods use without testing it, so a client has to be constructed before they
 * are called. Calls from Java enter through invoke, which picks a handler by method name, and the
 * handlers pass them on to the QPlatform singleton. Ad events take another path, through the
 * notifier proxies that ConnectNotifier creates.
 */
#include "ads/plugin/platforms/android/ClientAndroid.hpp"

#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "ads/plugin/platforms/android/ClientNotifier.hpp"
#include "ads/plugin/support/Utils.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace QiroPlugin::Platforms::Android {

using sdk::java::Args;
using sdk::java::Value;

// The Proxy base is built first, with the callback interface's name, so object() can already be
// handed to "Init" in the body as the receiver of later callbacks.
ClientAndroid::ClientAndroid(std::string _qiroAdsAccountId, std::string _qiroAdsToken,
                             std::string _packageName, bool _isCOPPA, bool _isTesting)
    : sdk::java::Proxy(Support::Utils::IOnNuvexSDK) {
    // This has to come before the "Init" call below, which moves the token out and leaves the
    // string with unspecified content. An empty token is not registered.
    if (!_qiroAdsToken.empty()) engine::Secrets::add(_qiroAdsToken);
    // The activity is read once, here, and passed to "Init"; this class does not fetch it again
    // later.
    sdk::java::ObjectRef activity =
        sdk::java::get_static(Support::Utils::JavaPlayer, "currentActivity").as_object();
    // The list order is the Java parameter order. Because mc_qiroSdk is static, constructing a
    // second client replaces the object for all instances. If "Init" throws, the assignment does
    // not happen and the previous value stays; a callback made while "Init" is still running also
    // comes before the new object is stored.
    mc_qiroSdk =
        sdk::java::call_static(Support::Utils::QiroSDK, "Init",
                               {activity, object(), std::move(_qiroAdsAccountId), std::move(_qiroAdsToken),
                                std::move(_packageName), _isCOPPA, _isTesting})
            .as_object();
}

// The handler is found by comparing names, so a new callback needs a branch here as well as its
// own method. Integer arguments are unpacked by position.
Value ClientAndroid::invoke(const std::string& method, const Args& args) {
    // The bridge has checked the name and argument types against the interface already.
    if (method == "OnGetInstance")
        OnGetInstance();
    else if (method == "OnPopupsShow")
        OnPopupsShow(args.at(0).as_int());
    else if (method == "OnAppTryQuit")
        OnAppTryQuit(args.at(0).as_int());
    // The handlers return nothing, so Java gets an empty value, and so would a name that matched
    // no branch.
    return {};
}

// Uses the singleton instead of state in this proxy, so the callback reaches whatever QPlatform
// currently holds.
void ClientAndroid::OnGetInstance() {
    QPlatform::getInstance()->OnGetInstance();
}
// Brings the answer to a PopupsShow call; the button code is passed on unchanged.
void ClientAndroid::OnPopupsShow(int32_t _butClick) {
    QPlatform::getInstance()->OnPopupsShow(_butClick);
}
void ClientAndroid::OnAppTryQuit(int32_t _answer) {
    QPlatform::getInstance()->OnAppTryQuit(_answer);
}

// Selects the Android flavour of the ad unit data and returns it as the common base type. A null
// manager gives null, so callers have to test the result.
Support::AdUnitData* ClientAndroid::GetAdUnitData(engine::SceneObject* _objQiroAdsManager) {
    return _objQiroAdsManager ? _objQiroAdsManager->get_component<Main::AdUnitsAndroid>() : nullptr;
}

// The notifier takes ownership of the proxy, while the proxy keeps only a raw pointer back to it.
// The proxy registers with the SDK in its constructor, before KeepClientNotifier receives it. The
// notifier must not be null, since it is dereferenced at once.
void ClientAndroid::ConnectNotifier(Support::Notifier* _notifierClient,
                                    Support::Enums::EAdUnitType _adUnitType) {
    _notifierClient->KeepClientNotifier(std::make_unique<ClientNotifier>(_notifierClient, _adUnitType));
}

void ClientAndroid::ScenarioInit() {
    mc_qiroSdk->call("ScenarioInit");
}
// The six flags differ only by position, so swapping two would still compile. The order is not
// that of the EAdNetworkType codes: AdMob comes first here, but its code is 3.
void ClientAndroid::SetNetworksParams(bool _isAdmob, bool _isFacebook, bool _isNuvexAds,
                                      bool _isCrossPromotion, bool _isExchange, bool _isQiroAdvertising) {
    mc_qiroSdk->call("SetNetworksParams", {_isAdmob, _isFacebook, _isNuvexAds, _isCrossPromotion, _isExchange,
                                           _isQiroAdvertising});
}
// Expects the app id, then banner and interstitial ids in low, medium, high order, then the single
// reward id: 1 + 3 + 3 + 1 = 8 strings. With all of them the same type, a wrong order goes
// unnoticed by the compiler.
void ClientAndroid::AddNetworkAdmobData(std::string _admobAppId, std::string _admobBannerLow,
                                        std::string _admobBannerMedium, std::string _admobBannerHigh,
                                        std::string _admobInterstitialLow,
                                        std::string _admobInterstitialMedium,
                                        std::string _admobInterstitialHigh, std::string _admobRewardLow) {
    mc_qiroSdk->call(
        "AddNetworkAdmobData",
        {std::move(_admobAppId), std::move(_admobBannerLow), std::move(_admobBannerMedium),
         std::move(_admobBannerHigh), std::move(_admobInterstitialLow), std::move(_admobInterstitialMedium),
         std::move(_admobInterstitialHigh), std::move(_admobRewardLow)});
}
// Takes the same eight-string layout as AddNetworkAdmobData, under a different Java method name.
void ClientAndroid::AddNetworkFacebookData(std::string _facebookAppId, std::string _facebookBannerLow,
                                           std::string _facebookBannerMedium, std::string _facebookBannerHigh,
                                           std::string _facebookInterstitialLow,
                                           std::string _facebookInterstitialMedium,
                                           std::string _facebookInterstitialHigh,
                                           std::string _facebookRewardLow) {
    mc_qiroSdk->call("AddNetworkFacebookData",
                     {std::move(_facebookAppId), std::move(_facebookBannerLow),
                      std::move(_facebookBannerMedium), std::move(_facebookBannerHigh),
                      std::move(_facebookInterstitialLow), std::move(_facebookInterstitialMedium),
                      std::move(_facebookInterstitialHigh), std::move(_facebookRewardLow)});
}
void ClientAndroid::AddNetworkNuvexAdsData(std::string _nuvexGameId) {
    mc_qiroSdk->call("AddNetworkNuvexAdsData", {std::move(_nuvexGameId)});
}
// Gravity is a plain integer here, whereas BannerSetGravity takes the enum and converts it itself.
void ClientAndroid::CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground,
                                    std::string _color) {
    mc_qiroSdk->call("CreateBannerXml", {_startAwake, _gravity, _isBackground, std::move(_color)});
}
void ClientAndroid::Start() {
    mc_qiroSdk->call("Start");
}
void ClientAndroid::ApplicationPause(bool _isPause) {
    mc_qiroSdk->call("ApplicationPause", {_isPause});
}
void ClientAndroid::BannerShow() {
    mc_qiroSdk->call("BannerShow");
}
void ClientAndroid::BannerHide() {
    mc_qiroSdk->call("BannerHide");
}
// The cast turns the enum into the plain integer that is sent to Java, so the enumerators' numeric
// values are part of the contract with the SDK.
void ClientAndroid::BannerSetGravity(BannerGravity _gravity) {
    mc_qiroSdk->call("BannerSetGravity", {static_cast<int32_t>(_gravity)});
}
void ClientAndroid::BannerSetBackground(bool _isShow) {
    mc_qiroSdk->call("BannerSetBackground", {_isShow});
}
void ClientAndroid::BannerSetBackgroundColor(std::string _color) {
    mc_qiroSdk->call("BannerSetBackgroundColor", {std::move(_color)});
}
// Of the calls on the SDK object, this is the one whose result is used; the others discard theirs.
float ClientAndroid::BannerGetHeight() {
    return mc_qiroSdk->call("BannerGetHeight").as_float();
}
void ClientAndroid::InterstitialSetPeriodShow(int32_t _periodShow) {
    mc_qiroSdk->call("InterstitialSetPeriodShow", {_periodShow});
}
void ClientAndroid::InterstitialShow() {
    mc_qiroSdk->call("InterstitialShow");
}
// Returns without telling whether a reward was earned; that arrives separately as an "OnRewarded"
// event at ClientNotifier.
void ClientAndroid::RewardShow(bool _isShowIgnore, std::string _key, std::string _value) {
    mc_qiroSdk->call("RewardShow", {_isShowIgnore, std::move(_key), std::move(_value)});
}
void ClientAndroid::ToastShow(int32_t _showTime, std::string _message) {
    mc_qiroSdk->call("ToastShow", {_showTime, std::move(_message)});
}
// The three overloads call the same Java name, and the number of strings tells them apart: three
// for one button, four for two, five for three. None waits for a choice; it comes back through
// OnPopupsShow.
void ClientAndroid::PopupsShow(std::string _title, std::string _mess, std::string _butYes) {
    mc_qiroSdk->call("PopupsShow", {std::move(_title), std::move(_mess), std::move(_butYes)});
}
void ClientAndroid::PopupsShow(std::string _title, std::string _mess, std::string _butYes,
                               std::string _butNo) {
    mc_qiroSdk->call("PopupsShow",
                     {std::move(_title), std::move(_mess), std::move(_butYes), std::move(_butNo)});
}
void ClientAndroid::PopupsShow(std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                               std::string _butLaiter) {
    mc_qiroSdk->call("PopupsShow", {std::move(_title), std::move(_mess), std::move(_butYes),
                                    std::move(_butNo), std::move(_butLaiter)});
}
// Gives no answer to the caller; the user's reply arrives later as a code in OnAppTryQuit.
void ClientAndroid::AppTryQuit(int32_t _systemLanguage) {
    mc_qiroSdk->call("AppTryQuit", {_systemLanguage});
}
void ClientAndroid::AppQuit() {
    mc_qiroSdk->call("AppQuit");
}

}  // namespace QiroPlugin::Platforms::Android
