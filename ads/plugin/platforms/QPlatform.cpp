/*
 * Stands between the caller and one platform client: requests go down after a check that the
 * client exists, and answers come back up through stored callbacks. InitPlatform, or
 * SetPlatformClient, has to come first; SetNotifier and SetAdUnitData follow, since both use the
 * client. Pop-up answers return through a single slot kept here, while reward answers return
 * through the NotifierReward instance. All state is static, so it is shared by the whole program
 * and lasts until reset.
 */
#include "ads/plugin/platforms/QPlatform.hpp"

#include "ads/plugin/main/Notifiers.hpp"
#include "ads/plugin/platforms/android/ClientAndroid.hpp"
#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/utf8.hpp"

namespace QiroPlugin::Platforms {

// The instance is built on the first call and lives until the program ends. It carries no data of
// its own, which is why the static methods can work without it.
QPlatform* QPlatform::getInstance() {
    static QPlatform mc_this;
    return &mc_this;
}

// The client goes last: should its destructor call back into the facade, the callbacks are already
// empty and nothing is called. The ad unit data is only forgotten, not deleted, because the scene
// object owns it.
void QPlatform::reset() {
    mDel_onGetInstance = {};
    mDel_onPopupsShow = {};
    m_callBackPopupsParams.clear();
    mDel_onAppTryQuit = {};
    m_adUnitData = nullptr;
    mi_platformClient.reset();
}

bool QPlatform::InitPlatform(Platforms::OnGetInstance _onGetInstance, Platforms::OnAppTryQuit _onAppTryQuit,
                             std::string _qiroAdsAccountId, std::string _qiroAdsToken,
                             std::string _packageName, bool _isCOPPA, bool _isTest) {
    // The callbacks follow the latest caller even when the client exists already.
    mDel_onGetInstance = _onGetInstance;
    mDel_onAppTryQuit = _onAppTryQuit;
    // A client put in by SetPlatformClient counts too, so InitPlatform then returns false although
    // its callbacks have been stored.
    if (mi_platformClient) return false;
    mi_platformClient = std::make_unique<Android::ClientAndroid>(
        std::move(_qiroAdsAccountId), std::move(_qiroAdsToken), std::move(_packageName), _isCOPPA, _isTest);
    return true;
}

void QPlatform::SetNotifier(engine::Transform* _objTransformParent, bool _isBanner, bool _isInterstitial,
                            bool _isReward) {
    // Leaves before the parent is touched and before an empty "_QNotifier" object would be added
    // to the scene.
    if (!_isBanner && !_isInterstitial && !_isReward) return;
    engine::SceneObject& parent = _objTransformParent->object();
    engine::SceneObject* host = parent.scene().create_object("_QNotifier", &parent);

    // The notifier component is created in either case; without a client it merely stays
    // unconnected. The unit type comes from the notifier itself, which set it in its constructor.
    auto connect = [](Support::Notifier* n) {
        if (mi_platformClient) mi_platformClient->ConnectNotifier(n, n->AdUnitType());
    };
    if (_isBanner) connect(host->add_component<Main::NotifierBanner>());
    if (_isInterstitial) connect(host->add_component<Main::NotifierInterstitial>());
    if (_isReward) connect(host->add_component<Main::NotifierReward>());
}

void QPlatform::SetAdUnitData(std::string _admobAppId, std::string _facebookAppId,
                              engine::SceneObject* _objQiroAdsManager) {
    if (!mi_platformClient) return;
    // The pointer is replaced even when the lookup fails, so a failed call also drops data found
    // earlier and RateApp, OpenSite and MoreGames go quiet. The component is borrowed and has to
    // outlive its use here.
    m_adUnitData = mi_platformClient->GetAdUnitData(_objQiroAdsManager);
    if (!m_adUnitData) {
        engine::Log::error("SetAdUnitData: no ad unit data on " +
                           (_objQiroAdsManager ? _objQiroAdsManager->name() : std::string("nothing")));
        return;
    }
    Support::AdUnitData& d = *m_adUnitData;
    // Every argument is a string, so the compiler will not notice two that are swapped; keep the
    // order low, medium, high for banner and interstitial. Reward has a low unit only.
    mi_platformClient->AddNetworkAdmobData(std::move(_admobAppId), d.GetAdmobBannerLow(),
                                           d.GetAdmobBannerMedium(), d.GetAdmobBannerHigh(),
                                           d.GetAdmobInterstitialLow(), d.GetAdmobInterstitialMedium(),
                                           d.GetAdmobInterstitialHigh(), d.GetAdmobRewardLow());
    mi_platformClient->AddNetworkFacebookData(
        std::move(_facebookAppId), d.GetFacebookBannerLow(), d.GetFacebookBannerMedium(),
        d.GetFacebookBannerHigh(), d.GetFacebookInterstitialLow(), d.GetFacebookInterstitialMedium(),
        d.GetFacebookInterstitialHigh(), d.GetFacebookRewardLow());
    mi_platformClient->AddNetworkNuvexAdsData(d.GetNuvexGameId());
}

// Turns one colour channel into two upper-case hex digits. The fraction is cut off, not rounded:
// 0.5 gives 127.5, then 127, then "7F". NaN fails both comparisons below and ends as "00".
std::string QPlatform::toHEX(float _value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    float scaled = _value * 255.0f;
    // A channel outside 0..1 (or NaN) would index past the table; clamp it to the nearest end instead.
    int32_t n = scaled >= 255.0f ? 255 : (scaled > 0.0f ? static_cast<int32_t>(scaled) : 0);
    // The upper four bits come first. With n held to 0..255 both indexes stay within 0..15.
    return {digits[n >> 4], digits[n & 15]};
}

// Alpha is left out. Red 1, green 0.5 and blue 0 give "#FF7F00".
std::string QPlatform::GetColorConversion(engine::Color _color) {
    return "#" + toHEX(_color.r) + toHEX(_color.g) + toHEX(_color.b);
}

void QPlatform::CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground,
                                engine::Color _color) {
    // The converted colour is a string, so this picks the other overload and does not call itself.
    CreateBannerXml(_startAwake, _gravity, _isBackground, GetColorConversion(_color));
}

void QPlatform::CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground, std::string _color) {
    if (mi_platformClient)
        mi_platformClient->CreateBannerXml(_startAwake, _gravity, _isBackground, std::move(_color));
}

void QPlatform::BannerSetBackgroundColor(engine::Color _color) {
    if (mi_platformClient) mi_platformClient->BannerSetBackgroundColor(GetColorConversion(_color));
}

namespace {
// Walks the text one character at a time; an empty string passes.
bool is_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // The cast is needed where char is signed: a byte of 0x80 or more would be negative there
        // and would pass as ASCII.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = engine::utf8_length(s, i);
        // Zero is taken as a malformed sequence. Without this exit the index would stop moving and
        // the loop would never end.
        if (n == 0) return false;
        i += n;
    }
    return true;
}
}  // namespace

// The checks run in a fixed order: client, text, open request. Only a request that passes them all
// replaces the pending callback and reaches the client.
void QPlatform::RewardShow(bool _isShowIgnore, Support::OnRewardedNotifier _onRewardedNotifier,
                           std::string _key, std::string _value) {
    if (!mi_platformClient) return;
    // The key and value go to the Java side as text and come back with the result: bytes that are not
    // UTF-8 would come back altered, and a requester matching its key would never recognise it. Such a
    // request is refused here, answered at once with its own bytes.
    if (!is_utf8(_key) || !is_utf8(_value)) {
        // When both texts are bad, the message names the key.
        engine::Log::error(std::string("RewardShow: the reward ") + (is_utf8(_key) ? "value" : "key") +
                           " is not UTF-8 text; the request is refused");
        if (_onRewardedNotifier) _onRewardedNotifier(false, std::move(_key), std::move(_value));
        return;
    }
    // Without a reward notifier the result can never come back; the request still goes out.
    if (auto* reward = Main::NotifierReward::getInstance()) {
        // Every requester hears once: one that comes while an earlier request is still open is refused now,
        // and the earlier one keeps its answer.
        if (reward->IsRequestOpen()) {
            // This callback belongs to the refused request and is never stored, so the pending one
            // in the notifier is untouched.
            if (_onRewardedNotifier) _onRewardedNotifier(false, std::move(_key), std::move(_value));
            return;
        }
        // Stored before the client is called, so that a result arriving during that call already
        // finds its callback. An empty callback does not mark the request as open; the notifier
        // then counts it as open only while a video is on screen.
        reward->SetOnRewarded(_onRewardedNotifier);
    }
    mi_platformClient->RewardShow(_isShowIgnore, std::move(_key), std::move(_value));
}

// A true result also promises that the client exists, which is why the callers use it without
// another check. The params are moved out only when the slot is taken. An empty callback leaves
// the slot looking free, so a later request is not held back by it.
bool QPlatform::TakePopupSlot(Platforms::OnPopupsShow& _onPopupsShow, std::string& _callBackPopupsParams) {
    // One pop-up at a time: a request while one is pending is dropped, and its callback never called.
    if (!mi_platformClient || mDel_onPopupsShow) return false;
    mDel_onPopupsShow = _onPopupsShow;
    m_callBackPopupsParams = std::move(_callBackPopupsParams);
    return true;
}

void QPlatform::PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams,
                           std::string _title, std::string _mess, std::string _butYes) {
    // The slot is filled before the client is asked, so an answer given during the call is not
    // lost. The overloads differ only in the number of buttons, and all share this one slot.
    if (TakePopupSlot(_onPopupsShow, _callBackPopupsParams))
        mi_platformClient->PopupsShow(std::move(_title), std::move(_mess), std::move(_butYes));
}

void QPlatform::PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams,
                           std::string _title, std::string _mess, std::string _butYes, std::string _butNo) {
    if (TakePopupSlot(_onPopupsShow, _callBackPopupsParams))
        mi_platformClient->PopupsShow(std::move(_title), std::move(_mess), std::move(_butYes),
                                      std::move(_butNo));
}

void QPlatform::PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams,
                           std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                           std::string _butLaiter) {
    if (TakePopupSlot(_onPopupsShow, _callBackPopupsParams))
        mi_platformClient->PopupsShow(std::move(_title), std::move(_mess), std::move(_butYes),
                                      std::move(_butNo), std::move(_butLaiter));
}

// A second answer to the same pop-up, or one that nobody waits for, finds the slot empty and is
// ignored.
void QPlatform::OnPopupsShow(int32_t _butClick) {
    if (!mDel_onPopupsShow) return;
    // Free the slot before answering, so the receiver may ask for the next pop-up at once.
    auto callback = mDel_onPopupsShow;
    mDel_onPopupsShow = {};
    callback(m_callBackPopupsParams, _butClick);
}

// The callback stays in place after the call, so a repeated report reaches it again.
void QPlatform::OnGetInstance() {
    if (mDel_onGetInstance) mDel_onGetInstance();
}

// Also kept after use, unlike the pop-up callback: the user may decline to quit and be asked again
// later.
void QPlatform::OnAppTryQuit(int32_t _answer) {
    if (mDel_onAppTryQuit) mDel_onAppTryQuit(_answer);
}

// Like the two methods below, it needs the data that SetAdUnitData found, not the client; without
// that data no page is opened.
void QPlatform::RateApp() {
    if (m_adUnitData) engine::App::open_url(m_adUnitData->GetUrlRate());
}

void QPlatform::OpenSite(std::string _urlYourSite) {
    if (m_adUnitData) engine::App::open_url(m_adUnitData->GetUrlSite(std::move(_urlYourSite)));
}

void QPlatform::MoreGames(std::string _DeveloperName) {
    if (m_adUnitData) engine::App::open_url(m_adUnitData->GetUrlMoreGames(std::move(_DeveloperName)));
}

// Plain forwarding; before a successful InitPlatform there is nobody to forward to.
void QPlatform::ScenarioInit() {
    if (mi_platformClient) mi_platformClient->ScenarioInit();
}
void QPlatform::SetNetworksParams(bool _isAdmob, bool _isFacebook, bool _isNuvexAds, bool _isCrossPromotion,
                                  bool _isExchange, bool _isQiroAdvertising) {
    if (mi_platformClient)
        mi_platformClient->SetNetworksParams(_isAdmob, _isFacebook, _isNuvexAds, _isCrossPromotion,
                                             _isExchange, _isQiroAdvertising);
}
void QPlatform::Start() {
    if (mi_platformClient) mi_platformClient->Start();
}
void QPlatform::ApplicationPause(bool _isPause) {
    if (mi_platformClient) mi_platformClient->ApplicationPause(_isPause);
}
void QPlatform::BannerShow() {
    if (mi_platformClient) mi_platformClient->BannerShow();
}
void QPlatform::BannerHide() {
    if (mi_platformClient) mi_platformClient->BannerHide();
}
void QPlatform::BannerSetGravity(BannerGravity _gravity) {
    if (mi_platformClient) mi_platformClient->BannerSetGravity(_gravity);
}
void QPlatform::BannerSetBackground(bool _isShow) {
    if (mi_platformClient) mi_platformClient->BannerSetBackground(_isShow);
}
float QPlatform::BannerGetHeight() {
    // A caller cannot tell this 0 from a height of 0 reported by the client.
    return mi_platformClient ? mi_platformClient->BannerGetHeight() : 0.0f;
}
void QPlatform::InterstitialSetPeriodShow(int32_t _periodShow) {
    if (mi_platformClient) mi_platformClient->InterstitialSetPeriodShow(_periodShow);
}
void QPlatform::InterstitialShow() {
    if (mi_platformClient) mi_platformClient->InterstitialShow();
}
void QPlatform::ToastShow(int32_t _showTime, std::string _message) {
    if (mi_platformClient) mi_platformClient->ToastShow(_showTime, std::move(_message));
}
// Only passes the question on. An answer that the client hands back to the facade arrives at
// OnAppTryQuit.
void QPlatform::AppTryQuit(int32_t _systemLanguage) {
    if (mi_platformClient) mi_platformClient->AppTryQuit(_systemLanguage);
}
// The quitting is left to the client, so without one this call leaves the application running.
void QPlatform::AppQuit() {
    if (mi_platformClient) mi_platformClient->AppQuit();
}

}  // namespace QiroPlugin::Platforms
