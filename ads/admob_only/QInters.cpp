/*
 * Keeps interstitials loaded ahead of time over three tiers and shows one on request, with a
 * minimum pause between two. A walk starts at index 2 and steps down on each failure; after tier 0
 * fails, the IEIntersLoad routine is started. Closing an ad, or a request that finds none ready,
 * starts a new walk. The status of each QInterView steers all this, so it must be updated before
 * the unit calls back.
 */
#include "ads/admob_only/QInters.hpp"

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "ads/facade/QFirebase.hpp"
#include "ads/facade/QSupport.hpp"
#include "engine/core/clock.hpp"

namespace QiroSDKOnlyAdmob {

using sdk::mobile_ads::AdEvent;
using sdk::mobile_ads::AdFailedEvent;

QInters* QInters::mc_this = nullptr;

QInters::QInters() {
    // Lets the first Show pass the time test.
    m_lastShowTime = -100;
    if (mc_this) return;
    mc_this = this;
    // The units keep delegates bound to this object, which owns them and so outlives them.
    for (int32_t i = 0; i < 3; ++i)
        mm_intersView[static_cast<std::size_t>(i)] = std::make_unique<QInterView>(
            i, DelOnLoadResult::bind<&QInters::OnLoaded>(this),
            DelOnLoadResult::bind<&QInters::OnFailed>(this), DelOnLoadResult::bind<&QInters::OnClosed>(this));
    InterViewInit();
    QiroSDKOnlyAdmob::getInstance()->CreateReward();
}

QInters::~QInters() {
    if (mc_this == this) mc_this = nullptr;
}

void QInters::InterViewInit() {
    InterViewInit(static_cast<int32_t>(mm_intersView.size()) - 1);
}
void QInters::InterViewInit(int32_t _index) {
    QInterView* u = unit(_index);
    // A ready unit ignores the load and so reports nothing. When the unit to show has none left (it was
    // shown and closed), the walk ends at this ready one: without taking it, no unit would become active
    // again and every request would miss while this ad waits.
    if (u->me_adUnitLoadStatus == AdUnitLoadStatus::ready &&
        (!mc_interActive || mc_interActive->me_adUnitLoadStatus != AdUnitLoadStatus::ready)) {
        mc_interActive = u;
        return;
    }
    // Load does nothing if the unit is already loading; its pending result then carries the walk
    // on.
    u->Load();
}

// The unit that loaded last is the one shown next, whatever its tier.
void QInters::OnLoaded(QInterView* _interView) {
    mc_interActive = _interView;
}

// Any cause of failure counts, while the banners start over only after a network error. Tiers 2
// and 1 hand on to the next one down.
void QInters::OnFailed(QInterView* _interView) {
    if (_interView->GetIndex() <= 0) {
        auto* admob = QiroSDKOnlyAdmob::getInstance();
        admob->start_routine("IEIntersLoad", admob->IEIntersLoad());
    } else {
        InterViewInit(_interView->GetIndex() - 1);
    }
}

// The closed unit has status none again, so the new walk can reload it.
void QInters::OnClosed(QInterView*) {
    InterViewInit();
}

void QInters::Show() {
    float now = engine::Time::time();
    // Despite its name, m_lastShowTime holds the time after which the next ad may show. An ad
    // shown at 50 with a period of 30 sets it to 80: a request at exactly 80 is dropped, one just
    // after passes. A dropped request is not reported as a miss.
    if (!(m_lastShowTime < now)) return;
    if (!mc_interActive || mc_interActive->me_adUnitLoadStatus != AdUnitLoadStatus::ready) {
        Miss();
        return;
    }
    // Only an ad that is really on screen counts as shown and holds the next one back.
    if (!mc_interActive->Show()) return;
    m_lastShowTime = engine::Time::time() + QiroSDKOnlyAdmob::getInstance()->m_showInterPeriod;
    QFirebase::InterShow("true");
}

void QInters::Miss() {
    QFirebase::InterShow("false");
    // Stopped before the walk, not after it: a walk that failed down to tier 0 within the call
    // would start the routine anew, and a later stop would cancel that.
    QiroSDKOnlyAdmob::getInstance()->stop_routine("IEIntersLoad");
    InterViewInit();
}

void QInters::reset_for_tests() {
    mc_this = nullptr;
}

// ---- QInterView -----------------------------------------------------------------------------------------

QInterView::QInterView(int32_t _index, QInters::DelOnLoadResult _onInit, QInters::DelOnLoadResult _onFailed,
                       QInters::DelOnLoadResult _onClosed)
    : mDel_onInit(_onInit), mDel_onFailed(_onFailed), mDel_onClosed(_onClosed) {
    m_index = _index;
}

// As with a banner unit, the SDK object goes quietly with the unit.
QInterView::~QInterView() = default;

// Only the statuses none and failed get through, so a waiting ad is not thrown away and a running
// request is not doubled.
void QInterView::Load() {
    if (me_adUnitLoadStatus == AdUnitLoadStatus::loading || me_adUnitLoadStatus == AdUnitLoadStatus::ready)
        return;
    me_adUnitLoadStatus = AdUnitLoadStatus::loading;
    // The object left from an ad that was shown or failed is replaced, not reused.
    if (m_interView) Destroy();
    m_interView = std::make_unique<sdk::mobile_ads::InterstitialAd>(
        QiroSDKOnlyAdmob::getInstance()->mc_admobPlatform->GetAdmobInterID(m_index));
    m_viewEvents += m_interView->on_ad_loaded.connect(
        AdEvent::Handler::bind<&QInterView::OnHandleInterstitialLoaded>(this));
    m_viewEvents += m_interView->on_ad_failed_to_load.connect(
        AdFailedEvent::Handler::bind<&QInterView::OnHandleInterstitialFailedToLoad>(this));
    m_viewEvents += m_interView->on_ad_opening.connect(
        AdEvent::Handler::bind<&QInterView::OnHandleInterstitialOpened>(this));
    m_viewEvents += m_interView->on_ad_closed.connect(
        AdEvent::Handler::bind<&QInterView::OnHandleInterstitialClosed>(this));
    m_viewEvents += m_interView->on_ad_leaving_application.connect(
        AdEvent::Handler::bind<&QInterView::OnHandleInterstitialLeftApplication>(this));
    m_interView->load_ad(CreateAdRequest());
}

// Asks the SDK object itself, whereas QInters::Show goes by the unit's status.
bool QInterView::IsReady() const {
    return m_interView && m_interView->is_loaded();
}

bool QInterView::Show() {
    if (QSupport::m_isDisableAds || !m_interView) return false;
    m_interView->show();
    // Tells whether the ad really came up; on false, QInters::Show neither starts the pause nor
    // reports a show.
    return m_interView->is_showing();
}

// Leaves the status alone, so Load can set it to loading before calling this.
QInterView* QInterView::Destroy() {
    m_viewEvents.disconnect_all();
    if (m_interView) {
        m_interView->destroy();
    }
    m_interView.reset();
    return nullptr;
}

void QInterView::OnHandleInterstitialLoaded(void*, const sdk::mobile_ads::EventArgs&) {
    me_adUnitLoadStatus = AdUnitLoadStatus::ready;
    mDel_onInit(this);
}

void QInterView::OnHandleInterstitialFailedToLoad(void*, const sdk::mobile_ads::AdFailedToLoadEventArgs&) {
    // With this status the unit can be loaded again on a later walk.
    me_adUnitLoadStatus = AdUnitLoadStatus::failed;
    mDel_onFailed(this);
}

void QInterView::OnHandleInterstitialOpened(void*, const sdk::mobile_ads::EventArgs&) {}

void QInterView::OnHandleInterstitialClosed(void*, const sdk::mobile_ads::EventArgs&) {
    // Must come before the callback: a unit still marked ready would ignore the load that the new
    // walk asks of it.
    me_adUnitLoadStatus = AdUnitLoadStatus::none;
    mDel_onClosed(this);
}

void QInterView::OnHandleInterstitialLeftApplication(void*, const sdk::mobile_ads::EventArgs&) {
    QFirebase::InterClick();
}

}  // namespace QiroSDKOnlyAdmob
