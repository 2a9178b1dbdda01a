// SPDX-License-Identifier: MIT
// Input-script events that drive the ad layer from outside the game, as a scenario needs:
//
//   T ad close                          the full-screen ad on screen is closed (its close button, early)
//   T ads OPERATION [KEY [VALUE]]       a facade operation, as game code would call it:
//       InterstitialShow                   the interstitial, within its interval
//       RewardShow [KEY [VALUE]]           the rewarded video, within its interval
//       RewardShowIgnore [KEY [VALUE]]     the rewarded video, ignoring its interval
//       QSupport.InterstitialShow, QSupport.RewardShow [KEY [VALUE]], QSupport.RewardShowIgnore [...]
//                                          the same through the ads-off switch's gated entry points
//       BannerShow, BannerHide             the banner
//       DisableAds, EnableAds              the ads-off switch (QSupport.DisableAds / OnDisableAds(false))
//       RewardAddLoadingStatus, RewardRemoveLoadingStatus   the loading-status listener on / off
//
// Each answer goes to the trace as kind `ads` with `op` and what was answered (see the README).
#pragma once

namespace QiroSDKOnlyAdmob {

void install_script_ads();

}  // namespace QiroSDKOnlyAdmob
