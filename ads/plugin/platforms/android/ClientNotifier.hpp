// SPDX-License-Identifier: MIT
// The Android notifier proxy: registers itself with the SDK through the static
// NotifierAdUnitType.AddNotifier_<format> and hands each event of "com.qiroads.qiroplugin.IOnNotifier" to its
// notifier, the codes taken as they come.
#pragma once
#include "ads/plugin/platforms/IOnNotifier.hpp"
#include "ads/plugin/support/Notifier.hpp"
#include "sdk/java/bridge.hpp"

namespace QiroPlugin::Platforms::Android {

class ClientNotifier : public sdk::java::Proxy, public IOnNotifier {
  public:
    ClientNotifier(Support::Notifier* _notifierClient, Support::Enums::EAdUnitType _adUnitType);

    sdk::java::Value invoke(const std::string& method, const sdk::java::Args& args) override;

    void OnLoaded(int32_t _adNetworkType, int32_t _adUnitPrice) override;
    void OnFailedToLoad(int32_t _adNetworkType, int32_t _adUnitPrice, std::string _messageError) override;
    void OnShowing(int32_t _adNetworkType, int32_t _adUnitPrice) override;
    void OnClicked(int32_t _adNetworkType, int32_t _adUnitPrice) override;
    void OnClosed(int32_t _adNetworkType, int32_t _adUnitPrice) override;
    void OnRewarded(int32_t _adNetworkType, int32_t _adUnitPrice, bool _isRewardedComplite, std::string _key,
                    std::string _value) override;

    sdk::java::ObjectRef mc_notifierSDK;
    Support::Notifier* mc_notifierClient = nullptr;
};

}  // namespace QiroPlugin::Platforms::Android
