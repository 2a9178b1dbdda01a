// SPDX-License-Identifier: MIT
// The rewarded-video manager: one rewarded video kept loaded, shown on request within its own interval, and
// the requester told exactly once whether the reward was earned.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ads/admob_only/IQAdUnitType.hpp"
#include "ads/facade/Callbacks.hpp"
#include "engine/core/connection.hpp"
#include "engine/core/delegate.hpp"

namespace QiroSDKOnlyAdmob {

class QRewardView;

class QRewards {
  public:
    // True: a rewarded video has just become ready; false: the one ready or loading is gone.
    using delegateLoadingStatus = engine::Delegate<void(bool)>;

    static QRewards* mc_this;

    QRewards();
    ~QRewards();

    void Show(bool _isRewardShowIgnory, QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier,
              std::string _rewardKey, std::string _rewardValue);
    void Load();
    void SetLoadStatus(bool _statusLoad);
    bool AddLoadingStatus(delegateLoadingStatus _onLoadingStatus);
    void RemoveLoadingStatus();

    QRewardView* unit() const { return m_rewardView.get(); }
    static float last_show_time() { return m_lastShowTime; }
    static void reset_for_tests();

  private:
    friend class QRewardView;
    delegateLoadingStatus mDel_onLoadingStatus;
    std::unique_ptr<QRewardView> m_rewardView;
    static float m_lastShowTime;
};

class QRewardView : public IQAdUnitType {
  public:
    explicit QRewardView(int32_t _index);
    ~QRewardView() override;

    void Create();
    void Load();
    bool Show(QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier, std::string _key,
              std::string _value);

    void OnHandleRewardBasedVideoLoaded(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleRewardBasedVideoFailedToLoad(void* _sender,
                                              const sdk::mobile_ads::AdFailedToLoadEventArgs& _args);
    void OnHandleRewardBasedVideoFailedToShow(void* _sender,
                                              const sdk::mobile_ads::AdFailedToLoadEventArgs& _args);
    void OnHandleRewardBasedVideoOpened(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleRewardBasedVideoStarted(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleRewardBasedVideoClosed(void* _sender, const sdk::mobile_ads::EventArgs& _args);
    void OnHandleRewardBasedVideoRewarded(void* _sender, const sdk::mobile_ads::Reward& _args);
    void OnHandleRewardBasedVideoLeftApplication(void* _sender, const sdk::mobile_ads::EventArgs& _args);

    static void reset_for_tests();

  private:
    void OnFinish(bool _isFinish);
    static void listener(bool _isLoad);

    sdk::mobile_ads::RewardBasedVideoAd* m_rewardView = nullptr;
    engine::Connections m_viewEvents;  // after the view: they end before it goes
    // Whether a unit's handlers are on the shared object (they go with that unit).
    static bool m_isInit;
    static QiroPlugin::Support::OnRewardedNotifier m_onRewardedNotifier;
    static std::string m_key;
    static std::string m_value;
};

}  // namespace QiroSDKOnlyAdmob
