// SPDX-License-Identifier: MIT
// The no-op client for platforms without the native SDK. It finds the Android ad unit data, so store links
// still work through the plugin facade.
#pragma once
#include "ads/plugin/platforms/NoNativeClient.hpp"

namespace QiroPlugin::Platforms::Dummy {

class ClientDummy : public NoNativeClient {
  public:
    ClientDummy(std::string _qiroAdsAccountId, std::string _qiroAdsToken, std::string _packageName,
                bool _isCOPPA, bool _isTesting);

    Support::AdUnitData* GetAdUnitData(engine::SceneObject* _objQiroAdsManager) override;
    float BannerGetHeight() override { return 0.089f; }
    void ConnectNotifier(Support::Notifier* _notifierClient,
                         Support::Enums::EAdUnitType _adUnitType) override {
        ClientNotifier(_notifierClient, _adUnitType);
    }

    // The no-op counterpart of making a notifier proxy.
    static void ClientNotifier(Support::Notifier* _notifierClient, Support::Enums::EAdUnitType _adUnitType) {
        (void)_notifierClient;
        (void)_adUnitType;
    }

    static inline void* mc_qiroSdk = nullptr;  // nothing sets it
};

}  // namespace QiroPlugin::Platforms::Dummy
