// SPDX-License-Identifier: MIT
// The banner waterfall: one banner at the bottom of the screen from three price tiers. It asks the highest
// tier first, steps down after each failure, always shows the highest tier that has loaded, and after the
// lowest tier failed while network errors were seen starts over from the top after a random pause.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "ads/admob_only/IQAdUnitType.hpp"
#include "engine/core/connection.hpp"
#include "engine/core/delegate.hpp"

namespace QiroSDKOnlyAdmob {

class QBannerView;

class QBanners {
  public:
    using AdUnitLoadStatus = QiroSDKOnlyAdmob::AdUnitLoadStatus;
    enum class BannerFailedCode : int32_t {
        _NONE = 0,
        _INTERNAL_ERROR = 1,
        _INVALID_REQUEST = 2,
        _NETWORK_ERROR = 3,
        _NO_FILL = 4
    };
    using DelOnLoadResult = engine::Delegate<void(QBannerView*)>;
    using DelOnBannerHeight = engine::Delegate<void(float)>;

    static DelOnBannerHeight mDel_onBannerHeight;
    static QBanners* mc_this;

    QBanners();
    ~QBanners();

    void BannerViewInit();
    void SetBannerHeight(float _bannerHeight);
    float GetBannerHeight() const { return m_bannerHeight; }
    void Show();
    void Hide();
    // The game's last BannerShow / BannerHide: a unit that becomes active is shown only while the game wants
    // a banner (true until it first hides one).
    void SetWanted(bool _isWanted) { m_isWanted = _isWanted; }
    bool wanted() const { return m_isWanted; }

    // For the ad manager's BannerShow / BannerHide, and tests.
    QBannerView* active() const { return mc_bannerActive; }
    QBannerView* unit(int32_t i) const { return mm_bannersView[static_cast<std::size_t>(i)].get(); }
    sdk::mobile_ads::AdSize ad_size() const { return m_adSize; }

    static void reset_for_tests();

  private:
    void BannerViewInit(int32_t _index);
    void OnLoaded(QBannerView* _bannerView);
    void OnFailed(QBannerView* _bannerView);

    float m_bannerHeight = 0;
    bool m_isWanted = true;
    std::array<std::unique_ptr<QBannerView>, 3> mm_bannersView;
    QBannerView* mc_bannerActive = nullptr;
    sdk::mobile_ads::AdSize m_adSize;
    sdk::mobile_ads::AdPosition m_adPosition;
};

class QBannerView : public IQAdUnitType {
  public:
    QBannerView(int32_t _index, QBanners::DelOnLoadResult _onInit, QBanners::DelOnLoadResult _onFailed);
    ~QBannerView() override;

    int32_t GetIndex() const { return m_index; }
    void Init(sdk::mobile_ads::AdSize _adSize, sdk::mobile_ads::AdPosition _adPosition);
    QBannerView* Destroy();
    void Show();
    void Hide();
    sdk::mobile_ads::BannerView* view() const { return m_bannerView.get(); }

    void OnHandleAdLoaded(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleAdFailedToLoad(void* _sender, const sdk::mobile_ads::AdFailedToLoadEventArgs& _args);
    void OnHandleAdOpened(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleAdClosed(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleAdLeftApplication(void* _sender, const sdk::mobile_ads::EventArgs& _args);

    QBanners::BannerFailedCode me_failedCode = QBanners::BannerFailedCode::_NONE;

  private:
    void SetBannerHeight(float _bannerHeight);

    std::unique_ptr<sdk::mobile_ads::BannerView> m_bannerView;
    engine::Connections m_viewEvents;  // after the view: they end before it goes
    QBanners::DelOnLoadResult mDel_onInit;
    QBanners::DelOnLoadResult mDel_onFailed;
};

}  // namespace QiroSDKOnlyAdmob
