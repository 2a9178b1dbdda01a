// SPDX-License-Identifier: MIT
// The global ads-off switch, with gated entry points for interstitials and rewarded videos.
#pragma once
#include <string>

#include "ads/facade/Callbacks.hpp"
#include "engine/core/delegate.hpp"

// Puts a switch in front of the ad facade: while m_isDisableAds is set, InterstitialShow and
// RewardShow return without reaching it, whereas RewardShowIgnore goes through regardless.
class QSupport {
  public:
    using delegateDisableAds = engine::Delegate<void(bool)>;

    static bool m_isDisableAds;

    static void InterstitialShow();
    static void RewardShow(QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier, std::string _key,
                           std::string _value);
    static void RewardShowIgnore(QiroPlugin::Support::OnRewardedNotifier _onRewardedNotifier,
                                 std::string _key, std::string _value);
    // The callback is cleared before it is called, so each registration fires once.
    static void DisableAds(delegateDisableAds _delegateDisableAds);
    // Passing true also hides the banner; false does not show it again.
    static void OnDisableAds(bool _isDisableAds);

    static void reset_for_tests();

  private:
    static delegateDisableAds mf_delegateDisableAds;
};
