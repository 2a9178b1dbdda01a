/*
 * Runs the app's ads from one component: it starts the ads SDK, builds the enabled ad units,
 * passes show and hide calls to them, and holds the timed retries of failed loads. Init has to
 * come first, because it publishes the singleton and the platform object that units read while
 * they are being built. Construction then runs as a chain, from banners to interstitials to the
 * rewarded video, and a disabled unit is skipped. Each retry routine waits a random time and then
 * calls back into its manager. Toasts, popups and quit requests go to the platform support object.
 */
#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"

#include <exception>

#include "ads/admob_only/Platforms.hpp"
#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/screen.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"

namespace QiroSDKOnlyAdmob {

QiroSDKOnlyAdmob* QiroSDKOnlyAdmob::mc_this = nullptr;

QiroSDKOnlyAdmob::~QiroSDKOnlyAdmob() {
    // Another component may have become the singleton through a later Init; the test keeps this
    // one's end from clearing the newer pointer.
    if (mc_this == this) mc_this = nullptr;
}

void QiroSDKOnlyAdmob::Init(OnAppTryQuit _onAppTryQuit) {
    // Set before the units are built: the rewarded video starts loading in its constructor, at the
    // end of this call chain, and reaches the manager through getInstance().
    mc_this = this;
    engine::Screen::set_sleep_timeout(engine::Screen::never_sleep);
    Platforms::GetPlatformSupport()->SetCallback(_onAppTryQuit);
    // The app ID below and the rewarded video's ID are read from this object, so it has to be in
    // place before the SDK starts and before CreateBanners.
    mc_admobPlatform = Platforms::GetPlatformAdmob(&object(), m_isTest);
    sdk::mobile_ads::MobileAds::set_ios_app_pause_on_background(true);
    sdk::mobile_ads::MobileAds::initialize(mc_admobPlatform->GetAdmobAppID());
    CreateBanners();
}

// Each unit pointer is assigned when make_unique returns, after the rest of the chain has run. So
// mc_banners is still null while the interstitials and the rewarded video are being built, and
// code in those constructors cannot rely on it.
void QiroSDKOnlyAdmob::CreateBanners() {
    if (!m_isUseBanners) {
        CreateInters();
        return;
    }
    mc_banners = std::make_unique<QBanners>();  // its constructor goes on with CreateInters
}

void QiroSDKOnlyAdmob::CreateInters() {
    if (!m_isUseInters) {
        CreateReward();
        return;
    }
    mc_inters = std::make_unique<QInters>();  // its constructor goes on with CreateReward
}

void QiroSDKOnlyAdmob::CreateReward() {
    // Last link of the chain. With the setting off mc_rewards stays null, which RewardShow and
    // IERewardLoad test for.
    if (m_isUseReward) mc_rewards = std::make_unique<QRewards>();
}

// The SDK and the units may throw; a failed banner, interstitial or rewarded-video call must not reach the
// game.
void QiroSDKOnlyAdmob::BannerShow() {
    try {
        if (!m_isUseBanners || !mc_banners) return;
        mc_banners->SetWanted(true);  // also before any banner has loaded: the first one shows
        if (mc_banners->active()) mc_banners->active()->Show();
    } catch (...) {
    }
}

void QiroSDKOnlyAdmob::BannerHide() {
    try {
        if (!m_isUseBanners || !mc_banners) return;
        mc_banners->SetWanted(false);  // a tier that fills later stays hidden too
        // The wish is already recorded above, so having no active tier or no view yet just means
        // there is nothing to hide now.
        if (!mc_banners->active() || !mc_banners->active()->view()) return;
        mc_banners->active()->view()->hide();
    } catch (...) {
    }
}

float QiroSDKOnlyAdmob::GetBannerHeight() {
    if (!m_isUseBanners || !mc_banners) return 0;
    return mc_banners->GetBannerHeight();
}

void QiroSDKOnlyAdmob::InterstitialShow() {
    try {
        if (m_isUseInters && mc_inters) mc_inters->Show();
    } catch (...) {
    }
}

// Without rewarded videos there is nothing to listen to: no video is ready, and the caller must not crash.
bool QiroSDKOnlyAdmob::AddLoadingStatus(QRewards::delegateLoadingStatus _onLoadingStatus) {
    // The result says whether a video is ready at this moment; later changes reach the delegate.
    // There is one listener slot, so a second call replaces the first listener.
    return QRewards::mc_this && QRewards::mc_this->AddLoadingStatus(_onLoadingStatus);
}

void QiroSDKOnlyAdmob::RemoveLoadingStatus() {
    if (QRewards::mc_this) QRewards::mc_this->RemoveLoadingStatus();
}

void QiroSDKOnlyAdmob::RewardShow(bool _isRewardShowIgnory, OnRewardedNotifier _onRewardedNotifier,
                                  std::string _rewardKey, std::string _rewardValue) {
    try {
        // With rewarded videos off the requester still hears false, with its own key and value,
        // instead of waiting for an answer no unit would give.
        if (m_isUseReward && mc_rewards)
            mc_rewards->Show(_isRewardShowIgnory, _onRewardedNotifier, std::move(_rewardKey),
                             std::move(_rewardValue));
        else
            _onRewardedNotifier(false, std::move(_rewardKey), std::move(_rewardValue));
    } catch (...) {
    }
}

namespace {
// While a retry waits, its game time is kept for the ad inspector; a stopped routine takes it along.
struct Waiting {
    std::multiset<double>& set;
    // Erasing by iterator removes exactly this entry even when two retries share a due time, and
    // the iterator stays valid while other entries come and go.
    std::multiset<double>::iterator at;
    Waiting(std::multiset<double>& s, float wait) : set(s), at(s.insert(engine::Time::time_d() + wait)) {}
    ~Waiting() { set.erase(at); }
    // A copy would erase the same entry a second time.
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;
};
}  // namespace

std::optional<double> QiroSDKOnlyAdmob::retry_due(Retry _which) const {
    // The enum values double as indexes and must match the numbers the three routines below use: 0
    // banners, 1 interstitials, 2 rewarded video.
    const auto& s = m_retries[static_cast<std::size_t>(_which)];
    if (s.empty()) return std::nullopt;
    // The set is sorted, so its first entry is the earliest: with retries due at 112.5 and 118,
    // this gives 112.5.
    return *s.begin();
}

engine::Routine QiroSDKOnlyAdmob::IEBannersLoad() {
    float wait = engine::Random::range(10.0f, 21.0f);
    {
        // The inner block ends the entry before the reload begins, so a retry that is already
        // running no longer counts as waiting. Started at game time 100 with a wait of 15, it is
        // listed as 115 until then.
        Waiting w(m_retries[0], wait);
        co_await engine::seconds(wait);
    }
    // Tested after the wait, not before it: a load can fail while the unit's constructor is still
    // running and the pointer is not yet assigned.
    if (mc_banners) mc_banners->BannerViewInit();
}

engine::Routine QiroSDKOnlyAdmob::IEIntersLoad() {
    float wait = engine::Random::range(21.0f, 34.0f);
    {
        Waiting w(m_retries[1], wait);
        co_await engine::seconds(wait);
    }
    if (mc_inters) mc_inters->InterViewInit();
}

engine::Routine QiroSDKOnlyAdmob::IERewardLoad() {
    float wait = static_cast<float>(engine::Random::range(50, 80));
    {
        Waiting w(m_retries[2], wait);
        co_await engine::seconds(wait);
    }
    // Goes through QRewards::Load, which does nothing when a video is ready or loading, so several
    // waiting retries cannot discard a good video.
    if (mc_rewards) mc_rewards->Load();
}

void QiroSDKOnlyAdmob::ToastShow(int32_t _showTime, std::string _message) {
    Platforms::GetPlatformSupport()->ToastShow(_showTime, std::move(_message));
}

// The three forms differ in having one, two or three button labels, and each goes to the matching
// overload of the support object.
void QiroSDKOnlyAdmob::PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                                  std::string _mess, std::string _butYes) {
    Platforms::GetPlatformSupport()->PopupsShow(_onPopupsShow, std::move(_callBackParams), std::move(_title),
                                                std::move(_mess), std::move(_butYes));
}

void QiroSDKOnlyAdmob::PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                                  std::string _mess, std::string _butYes, std::string _butNo) {
    Platforms::GetPlatformSupport()->PopupsShow(_onPopupsShow, std::move(_callBackParams), std::move(_title),
                                                std::move(_mess), std::move(_butYes), std::move(_butNo));
}

void QiroSDKOnlyAdmob::PopupsShow(OnPopupsShow _onPopupsShow, std::string _callBackParams, std::string _title,
                                  std::string _mess, std::string _butYes, std::string _butNo,
                                  std::string _butLaiter) {
    Platforms::GetPlatformSupport()->PopupsShow(_onPopupsShow, std::move(_callBackParams), std::move(_title),
                                                std::move(_mess), std::move(_butYes), std::move(_butNo),
                                                std::move(_butLaiter));
}

void QiroSDKOnlyAdmob::RateApp() {
    // The store page is found by the app identifier, which comes from the platform object; without
    // that object the call does nothing.
    if (!mc_this || !mc_admobPlatform) return;
    engine::App::open_url(Platforms::RateApp(mc_admobPlatform->GetAppIdentifier()));
}

void QiroSDKOnlyAdmob::OpenSite() {
    if (!mc_this || !mc_admobPlatform) return;
    engine::App::open_url(Platforms::OpenSite(m_urlSite, mc_admobPlatform->GetAppIdentifier()));
}

void QiroSDKOnlyAdmob::MoreGames() {
    if (!mc_this) return;
    Platforms::MoreGames(m_developerName);
}

void QiroSDKOnlyAdmob::AppTryQuit() {
    try {
        IOnSupport* support = Platforms::GetPlatformSupport();
        support->AppTryQuit(static_cast<int32_t>(engine::App::system_language()));
    } catch (const std::exception& e) {
        engine::Log::error(e.what());
        // If the quit request cannot be put to the player, the app quits directly, so asking to
        // leave still has an effect.
        AppQuit();
    } catch (...) {
        engine::Log::error("AppTryQuit: unknown error");
        AppQuit();
    }
}

void QiroSDKOnlyAdmob::AppQuit() {
    // The app ends even when the Java side cannot finish its activity: a quit that does nothing would trap
    // the player.
    try {
        sdk::java::Object::create(sdk::java::quit_class);
    } catch (const std::exception& e) {
        engine::Log::error(e.what());
    }
    // Reached both after the Java object was created and after a logged failure.
    engine::App::quit();
}

void QiroSDKOnlyAdmob::reset_for_tests() {
    // Clears the singleton pointers without destroying this component or the units it owns.
    mc_this = nullptr;
    QBanners::reset_for_tests();
    QInters::reset_for_tests();
    QRewards::reset_for_tests();
    Platforms::reset_for_tests();
}

}  // namespace QiroSDKOnlyAdmob
