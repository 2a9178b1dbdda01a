// SPDX-License-Identifier: MIT
// The iOS notifier proxy: nothing on the native side feeds it yet, so it keeps nothing and does nothing.
#pragma once
#include "ads/plugin/platforms/IOnNotifier.hpp"
#include "ads/plugin/support/Notifier.hpp"

namespace QiroPlugin::Platforms::iOS {

class ClientNotifier : public IOnNotifier {
  public:
    ClientNotifier(Support::Notifier* _notifierClient, Support::Enums::EAdUnitType _adUnitType) {
        (void)_notifierClient;
        (void)_adUnitType;
    }
    void OnLoaded(int32_t, int32_t) override {}
    void OnFailedToLoad(int32_t, int32_t, std::string) override {}
    void OnShowing(int32_t, int32_t) override {}
    void OnClicked(int32_t, int32_t) override {}
    void OnClosed(int32_t, int32_t) override {}
    void OnRewarded(int32_t, int32_t, bool, std::string, std::string) override {}

    void* mc_notifierSDK = nullptr;
    Support::Notifier* mc_notifierClient = nullptr;
};

}  // namespace QiroPlugin::Platforms::iOS
