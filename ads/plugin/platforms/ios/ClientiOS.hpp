// SPDX-License-Identifier: MIT
// The iOS client. Its calls into native code are empty in this build; it keeps the entry points through which
// native code would answer, which work on the last client constructed.
#pragma once
#include "ads/plugin/platforms/NoNativeClient.hpp"

namespace QiroPlugin::Platforms::iOS {

class ClientiOS : public NoNativeClient {
  public:
    ClientiOS(std::string _qiroAdsAccountId, std::string _qiroAdsToken, std::string _packageName,
              bool _isCOPPA, bool _isTesting);
    ~ClientiOS() override;

    Support::AdUnitData* GetAdUnitData(engine::SceneObject* _objQiroAdsManager) override;
    float BannerGetHeight() override { return 0.0f; }
    void ConnectNotifier(Support::Notifier* _notifierClient,
                         Support::Enums::EAdUnitType _adUnitType) override;

    static inline ClientiOS* mc_qiroSdk = nullptr;

  private:
    friend struct ClientiOSNative;  // the native entry points, reachable from tests
    static void Native_OnGetInstance();
    static void Native_OnRewarded(bool _isRewarded, std::string _key, std::string _value);
    static void Native_OnPopupsShow(int32_t _butClick);
    static void Native_OnAppTryQuit(int32_t _answer);
};

}  // namespace QiroPlugin::Platforms::iOS
