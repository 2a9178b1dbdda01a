/*
 * Runs the banner waterfall over three QBannerView units, where index 2 is the highest tier and 0
 * the lowest. Each unit owns one SDK view and turns its events into a status and a call to
 * OnLoaded or OnFailed. Those two decide which unit is active, which tier is asked next and when
 * the walk starts over. Whether the game wants a banner is kept apart from which unit is active,
 * so loading goes on while the banner is hidden.
 */
#include "ads/admob_only/QBanners.hpp"

#include "ads/admob_only/Platforms.hpp"
#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "ads/facade/QFirebase.hpp"
#include "ads/facade/QSupport.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"

namespace QiroSDKOnlyAdmob {

using sdk::mobile_ads::AdPosition;
using sdk::mobile_ads::AdSize;

// Static, so a listener can be bound before a QBanners exists.
QBanners::DelOnBannerHeight QBanners::mDel_onBannerHeight;
QBanners* QBanners::mc_this = nullptr;

// Only the first instance builds units. A second one returns early with null units, so its unit()
// must not be dereferenced.
QBanners::QBanners() : m_adSize(AdSize::SmartBanner), m_adPosition(AdPosition::Bottom) {
    if (mc_this) return;
    mc_this = this;
    // A height of 400 still gives the fixed Banner size, 401 the SmartBanner.
    if (engine::Screen::orientation() == engine::ScreenOrientation::landscape &&
        Platforms::GetBannerHeight() <= 400)
        m_adSize = AdSize::Banner;
    for (int32_t i = 0; i < 3; ++i)
        mm_bannersView[static_cast<std::size_t>(i)] =
            std::make_unique<QBannerView>(i, DelOnLoadResult::bind<&QBanners::OnLoaded>(this),
                                          DelOnLoadResult::bind<&QBanners::OnFailed>(this));
    // All the units must exist by now, since a failure steps down to the next index.
    BannerViewInit();
    QiroSDKOnlyAdmob::getInstance()->CreateInters();
}

QBanners::~QBanners() {
    // The test keeps a second instance from clearing the first one's pointer. The units go after
    // this body, so mc_this is already null by then.
    if (mc_this == this) mc_this = nullptr;
}

void QBanners::BannerViewInit() {
    const int32_t top = static_cast<int32_t>(mm_bannersView.size()) - 1;
    // A restart looks for a better banner than the one on screen; when the top tier is the one shown (it
    // filled on its own refresh meanwhile) there is none, and rebuilding its view would take it down.
    if (mc_bannerActive && mc_bannerActive->GetIndex() == top) return;
    BannerViewInit(top);
}

// Init replaces any view the unit already has, so a call for the active unit would take its banner
// off the screen.
void QBanners::BannerViewInit(int32_t _index) {
    unit(_index)->Init(m_adSize, m_adPosition);
}

void QBanners::OnLoaded(QBannerView* _bannerView) {
    // A lower tier never replaces the shown one; a refresh of the shown one changes nothing, unless its
    // view is new and not shown yet while the game wants a banner.
    if (mc_bannerActive == _bannerView) {
        if (m_isWanted && _bannerView->view() && !_bannerView->view()->is_visible()) _bannerView->Show();
        return;
    }
    // With tier 1 active, a load of tier 0 ends here, while a load of tier 2 goes on, hides tier 1
    // and takes its place.
    if (mc_bannerActive && mc_bannerActive->GetIndex() >= _bannerView->GetIndex()) return;
    if (mc_bannerActive && mc_bannerActive->view()) mc_bannerActive->view()->hide();
    mc_bannerActive = _bannerView;
    // A banner the game hid stays hidden: the new unit waits for the game's next BannerShow.
    if (m_isWanted) mc_bannerActive->Show();
}

// With no active unit, a failure asks the next tier down. If the active unit itself fails, it is
// hidden and given up, so the next unit to load is accepted whatever its tier. A failure of
// another unit while one is active changes nothing: if tier 2 fails during a restart, tier 1 stays
// on screen.
void QBanners::OnFailed(QBannerView* _bannerView) {
    if (!mc_bannerActive) {
        if (_bannerView->GetIndex() > 0) BannerViewInit(_bannerView->GetIndex() - 1);
        // The tier just asked may have become active within that call, and then the walk is over.
        if (mc_bannerActive) return;
    } else if (mc_bannerActive == _bannerView) {
        if (_bannerView->view()) _bannerView->view()->hide();
        mc_bannerActive = nullptr;
    } else {
        return;
    }

    // Only the failure of tier 0 ends a walk. No unit is active at this point, so the loop below
    // cannot destroy the banner in use.
    if (_bannerView->GetIndex() != 0 || _bannerView->me_adUnitLoadStatus != AdUnitLoadStatus::failed) return;
    bool destroyed = false;
    for (int32_t i = static_cast<int32_t>(mm_bannersView.size()) - 1; i >= 0; --i) {
        QBannerView* u = unit(i);
        if (u->me_failedCode == BannerFailedCode::_NETWORK_ERROR) {
            u->Destroy();
            destroyed = true;
        }
    }
    // One network error among the tiers is enough: codes of network error, no fill, no fill for
    // tiers 2, 1, 0 destroy unit 2 and start the routine. With no fill on all three, nothing is
    // started here.
    if (destroyed)
        QiroSDKOnlyAdmob::getInstance()->start_routine("IEBannersLoad",
                                                       QiroSDKOnlyAdmob::getInstance()->IEBannersLoad());
}

void QBanners::SetBannerHeight(float _bannerHeight) {
    m_bannerHeight = _bannerHeight;
    if (mDel_onBannerHeight) mDel_onBannerHeight(_bannerHeight);
}

// The wish is recorded even with no active unit; OnLoaded then shows the first one that loads.
void QBanners::Show() {
    m_isWanted = true;
    if (mc_bannerActive) mc_bannerActive->Show();
}

void QBanners::Hide() {
    m_isWanted = false;
    if (mc_bannerActive && mc_bannerActive->view()) mc_bannerActive->view()->hide();
}

// Clears the static state only; an existing instance is not destroyed.
void QBanners::reset_for_tests() {
    mc_this = nullptr;
    mDel_onBannerHeight = {};
}

// ---- QBannerView ----------------------------------------------------------------------------------------

QBannerView::QBannerView(int32_t _index, QBanners::DelOnLoadResult _onInit,
                         QBanners::DelOnLoadResult _onFailed)
    : mDel_onInit(_onInit), mDel_onFailed(_onFailed) {
    // Set in the body because m_index belongs to the base class, which the initialiser list cannot
    // reach.
    m_index = _index;
}

// The view goes with the unit; at the end of a run that is no operation of the waterfall, so nothing is
// traced.
QBannerView::~QBannerView() = default;

// Loads whatever the current status is, unlike QInterView::Load, and drops the old view first.
void QBannerView::Init(AdSize _adSize, AdPosition _adPosition) {
    if (m_bannerView) Destroy();
    m_bannerView = std::make_unique<sdk::mobile_ads::BannerView>(
        QiroSDKOnlyAdmob::getInstance()->mc_admobPlatform->GetAdmobBannerID(m_index), _adSize, _adPosition);
    m_viewEvents += m_bannerView->on_ad_loaded.connect(
        sdk::mobile_ads::AdEvent::Handler::bind<&QBannerView::OnHandleAdLoaded>(this));
    m_viewEvents += m_bannerView->on_ad_failed_to_load.connect(
        sdk::mobile_ads::AdFailedEvent::Handler::bind<&QBannerView::OnHandleAdFailedToLoad>(this));
    m_viewEvents += m_bannerView->on_ad_opening.connect(
        sdk::mobile_ads::AdEvent::Handler::bind<&QBannerView::OnHandleAdOpened>(this));
    m_viewEvents += m_bannerView->on_ad_closed.connect(
        sdk::mobile_ads::AdEvent::Handler::bind<&QBannerView::OnHandleAdClosed>(this));
    m_viewEvents += m_bannerView->on_ad_leaving_application.connect(
        sdk::mobile_ads::AdEvent::Handler::bind<&QBannerView::OnHandleAdLeftApplication>(this));
    // The handlers are connected and the status set before load_ad, so a result that came within
    // that call would be neither missed nor overwritten.
    me_adUnitLoadStatus = AdUnitLoadStatus::loading;
    m_bannerView->load_ad(CreateAdRequest());
}

// Disconnects first, so that hiding and destroying the view cannot call back into this unit.
// Status and failure code stay as they were, and the result is always null.
QBannerView* QBannerView::Destroy() {
    m_viewEvents.disconnect_all();
    if (m_bannerView) {
        m_bannerView->hide();
        m_bannerView->destroy();
    }
    m_bannerView.reset();
    return nullptr;
}

void QBannerView::Show() {
    // With ads disabled a unit can still load and become active, but it is not shown. Hide has no
    // such test.
    if (QSupport::m_isDisableAds) return;
    if (m_bannerView) m_bannerView->show();
}

void QBannerView::Hide() {
    if (m_bannerView) m_bannerView->hide();
}

void QBannerView::OnHandleAdLoaded(void*, const sdk::mobile_ads::EventArgs&) {
    engine::Log::warning(">__Banner: Loaded - index = " + std::to_string(m_index));
    me_adUnitLoadStatus = AdUnitLoadStatus::ready;
    mDel_onInit(this);
    // The waterfall may have replaced the view meanwhile; the height is this unit's.
    if (m_bannerView) SetBannerHeight(m_bannerView->get_height_in_pixels());
}

void QBannerView::OnHandleAdFailedToLoad(void*, const sdk::mobile_ads::AdFailedToLoadEventArgs& _args) {
    // The height is read first because mDel_onFailed, below, may destroy the view.
    if (m_bannerView) SetBannerHeight(m_bannerView->get_height_in_pixels());
    engine::Log::warning(">__Banner: FailedToLoad - index = " + std::to_string(m_index) +
                         " : EMesage =" + _args.message);
    // The texts must match exactly; any other message leaves the earlier code in place.
    const std::string& m = _args.message;
    if (m == "No Fill")
        me_failedCode = QBanners::BannerFailedCode::_NO_FILL;
    else if (m == "Network Error")
        me_failedCode = QBanners::BannerFailedCode::_NETWORK_ERROR;
    else if (m == "Invalid Request")
        me_failedCode = QBanners::BannerFailedCode::_INVALID_REQUEST;
    else if (m == "Internal Error")
        me_failedCode = QBanners::BannerFailedCode::_INTERNAL_ERROR;
    // Must come before the callback, as QBanners::OnFailed tests this status.
    me_adUnitLoadStatus = AdUnitLoadStatus::failed;
    mDel_onFailed(this);
}

void QBannerView::OnHandleAdOpened(void*, const sdk::mobile_ads::EventArgs&) {
    engine::Log::warning(">__Banner: Show - index = " + std::to_string(m_index));
}

void QBannerView::OnHandleAdClosed(void*, const sdk::mobile_ads::EventArgs&) {
    engine::Log::warning(">__Banner: Closed - index = " + std::to_string(m_index));
}

void QBannerView::OnHandleAdLeftApplication(void*, const sdk::mobile_ads::EventArgs&) {
    // Leaving the app is what counts as a click; opening the ad is only logged.
    QFirebase::BannerClick();
}

void QBannerView::SetBannerHeight(float _bannerHeight) {
    // Twice the banner's share of the screen height: 120 px on a 1920 px screen gives 0.125.
    float h = _bannerHeight / static_cast<float>(engine::Screen::height()) * 2.0f;
    if (QBanners::mc_this) QBanners::mc_this->SetBannerHeight(h);
}

}  // namespace QiroSDKOnlyAdmob
