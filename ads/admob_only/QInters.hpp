// SPDX-License-Identifier: MIT
// The interstitial waterfall: one full-screen ad kept ready from three price tiers and shown on request at
// most once per minimum interval. Misses and closes reload from the top; the lowest tier's failure retries
// after a random pause.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "ads/admob_only/IQAdUnitType.hpp"
#include "engine/core/connection.hpp"
#include "engine/core/delegate.hpp"

namespace QiroSDKOnlyAdmob {

class QInterView;

class QInters {
  public:
    using DelOnLoadResult = engine::Delegate<void(QInterView*)>;

    static QInters* mc_this;

    QInters();
    ~QInters();

    void InterViewInit();
    void Show();

    QInterView* active() const { return mc_interActive; }
    QInterView* unit(int32_t i) const { return mm_intersView[static_cast<std::size_t>(i)].get(); }
    float last_show_time() const { return m_lastShowTime; }

    static void reset_for_tests();

  private:
    void InterViewInit(int32_t _index);
    void OnLoaded(QInterView* _interView);
    void OnFailed(QInterView* _interView);
    void OnClosed(QInterView* _interView);
    void Miss();

    std::array<std::unique_ptr<QInterView>, 3> mm_intersView;
    QInterView* mc_interActive = nullptr;
    float m_lastShowTime = -100;
};

class QInterView : public IQAdUnitType {
  public:
    QInterView(int32_t _index, QInters::DelOnLoadResult _onInit, QInters::DelOnLoadResult _onFailed,
               QInters::DelOnLoadResult _onClosed);
    ~QInterView() override;

    int32_t GetIndex() const { return m_index; }
    void Init() { Load(); }
    bool IsReady() const;
    // Whether the ad really went on screen (not with ads switched off, nor over another full-screen ad).
    bool Show();
    QInterView* Destroy();
    sdk::mobile_ads::InterstitialAd* ad() const { return m_interView.get(); }

    void OnHandleInterstitialLoaded(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleInterstitialFailedToLoad(void* _sender,
                                          const sdk::mobile_ads::AdFailedToLoadEventArgs& _args);
    void OnHandleInterstitialOpened(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleInterstitialClosed(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleInterstitialLeftApplication(void* _sender, const sdk::mobile_ads::EventArgs& _args);

  private:
    friend class QInters;
    void Load();

    std::unique_ptr<sdk::mobile_ads::InterstitialAd> m_interView;
    engine::Connections m_viewEvents;  // after the view: they end before it goes
    QInters::DelOnLoadResult mDel_onInit;
    QInters::DelOnLoadResult mDel_onFailed;
    QInters::DelOnLoadResult mDel_onClosed;
};

}  // namespace QiroSDKOnlyAdmob
