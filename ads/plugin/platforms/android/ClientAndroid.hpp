// SPDX-License-Identifier: MIT
// The Android client: every request becomes one call of the Java method of the same name on the makers' SDK
// object, and the SDK's answers come back through this proxy of "com.qiroads.qiroplugin.IOnNuvexSDK".
// It checks and catches nothing: what fails on the Java side fails in the bridge (sdk::java::JavaException).
#pragma once
#include "ads/plugin/platforms/IPlatformClient.hpp"
#include "sdk/java/bridge.hpp"

namespace QiroPlugin::Platforms::Android {

class ClientAndroid : public sdk::java::Proxy, public IPlatformClient {
  public:
    // Registers the proxy, reads the current activity and calls the static QiroSDK.Init with seven arguments.
    // The token is registered as a secret first, so neither the log nor the trace ever shows it.
    ClientAndroid(std::string _qiroAdsAccountId, std::string _qiroAdsToken, std::string _packageName,
                  bool _isCOPPA, bool _isTesting);

    // The SDK object that "Init" returned; every later call goes to it.
    static inline sdk::java::ObjectRef mc_qiroSdk;

    // Calls from the Java side: OnGetInstance, OnPopupsShow(int), OnAppTryQuit(int).
    sdk::java::Value invoke(const std::string& method, const sdk::java::Args& args) override;

    Support::AdUnitData* GetAdUnitData(engine::SceneObject* _objQiroAdsManager) override;
    void ConnectNotifier(Support::Notifier* _notifierClient,
                         Support::Enums::EAdUnitType _adUnitType) override;

    void OnGetInstance() override;
    void ScenarioInit() override;
    void SetNetworksParams(bool _isAdmob, bool _isFacebook, bool _isNuvexAds, bool _isCrossPromotion,
                           bool _isExchange, bool _isQiroAdvertising) override;
    void Start() override;
    void ApplicationPause(bool _isPause) override;
    void BannerShow() override;
    void BannerHide() override;
    void BannerSetGravity(BannerGravity _gravity) override;
    void BannerSetBackground(bool _isShow) override;
    float BannerGetHeight() override;
    void InterstitialSetPeriodShow(int32_t _periodShow) override;
    void InterstitialShow() override;
    void ToastShow(int32_t _showTime, std::string _message) override;
    void AppTryQuit(int32_t _systemLanguage) override;
    void OnAppTryQuit(int32_t _answer) override;
    void AppQuit() override;

    void AddNetworkAdmobData(std::string _admobAppId, std::string _admobBannerLow,
                             std::string _admobBannerMedium, std::string _admobBannerHigh,
                             std::string _admobInterstitialLow, std::string _admobInterstitialMedium,
                             std::string _admobInterstitialHigh, std::string _admobRewardLow) override;
    void AddNetworkFacebookData(std::string _facebookAppId, std::string _facebookBannerLow,
                                std::string _facebookBannerMedium, std::string _facebookBannerHigh,
                                std::string _facebookInterstitialLow, std::string _facebookInterstitialMedium,
                                std::string _facebookInterstitialHigh,
                                std::string _facebookRewardLow) override;
    void AddNetworkNuvexAdsData(std::string _nuvexGameId) override;
    void CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground, std::string _color) override;
    void BannerSetBackgroundColor(std::string _color) override;
    void RewardShow(bool _isShowIgnore, std::string _key, std::string _value) override;
    void PopupsShow(std::string _title, std::string _mess, std::string _butYes) override;
    void PopupsShow(std::string _title, std::string _mess, std::string _butYes, std::string _butNo) override;
    void PopupsShow(std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                    std::string _butLaiter) override;
    void OnPopupsShow(int32_t _butClick) override;
};

}  // namespace QiroPlugin::Platforms::Android
