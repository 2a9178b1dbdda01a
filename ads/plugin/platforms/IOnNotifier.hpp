// SPDX-License-Identifier: MIT
// How the native side reports the life of an ad unit. Network and price arrive as plain codes.
#pragma once
#include <cstdint>
#include <string>

namespace QiroPlugin::Platforms {

class IOnNotifier {
  public:
    virtual ~IOnNotifier() = default;
    virtual void OnLoaded(int32_t _adNetworkType, int32_t _adUnitPrice) = 0;
    virtual void OnFailedToLoad(int32_t _adNetworkType, int32_t _adUnitPrice, std::string _messageError) = 0;
    virtual void OnShowing(int32_t _adNetworkType, int32_t _adUnitPrice) = 0;
    virtual void OnClicked(int32_t _adNetworkType, int32_t _adUnitPrice) = 0;
    virtual void OnClosed(int32_t _adNetworkType, int32_t _adUnitPrice) = 0;
    virtual void OnRewarded(int32_t _adNetworkType, int32_t _adUnitPrice, bool _isRewardedComplite,
                            std::string _key, std::string _value) = 0;
};

}  // namespace QiroPlugin::Platforms
