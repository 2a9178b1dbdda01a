// SPDX-License-Identifier: MIT
// The plugin facade: one object that owns the platform client, remembers the caller's callbacks, keeps the
// ad unit data, makes the notifiers, turns colours into the text the native side takes, and forwards the
// rest. Its state is static; getInstance hands out the one instance.
#pragma once
#include <memory>
#include <string>

#include "ads/plugin/platforms/IPlatformClient.hpp"
#include "ads/plugin/platforms/IQPlatform.hpp"

namespace QiroPlugin::Platforms {

class QPlatform : public IQPlatform, public IPlatformClientExtra {
  public:
    static QPlatform* getInstance();

    // IQPlatform
    bool InitPlatform(Platforms::OnGetInstance _onGetInstance, Platforms::OnAppTryQuit _onAppTryQuit,
                      std::string _qiroAdsAccountId, std::string _qiroAdsToken, std::string _packageName,
                      bool _isCOPPA, bool _isTest) override;
    void SetNotifier(engine::Transform* _objTransformParent, bool _isBanner, bool _isInterstitial,
                     bool _isReward) override;
    void SetAdUnitData(std::string _admobAppId, std::string _facebookAppId,
                       engine::SceneObject* _objQiroAdsManager) override;
    void CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground,
                         engine::Color _color) override;
    void BannerSetBackgroundColor(engine::Color _color) override;
    void RewardShow(bool _isShowIgnore, Support::OnRewardedNotifier _onRewardedNotifier, std::string _key,
                    std::string _value) override;
    void PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams,
                    std::string _title, std::string _mess, std::string _butYes) override;
    void PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams,
                    std::string _title, std::string _mess, std::string _butYes, std::string _butNo) override;
    void PopupsShow(Platforms::OnPopupsShow _onPopupsShow, std::string _callBackPopupsParams,
                    std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                    std::string _butLaiter) override;
    void RateApp() override;
    void OpenSite(std::string _urlYourSite) override;
    void MoreGames(std::string _DeveloperName) override;

    // IPlatformClientExtra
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

    // The colour already in its text form.
    void CreateBannerXml(bool _startAwake, int32_t _gravity, bool _isBackground, std::string _color);
    // The answer of the pop-up on screen; the clients call it.
    void OnPopupsShow(int32_t _butClick);

    // The client, or nullptr before a successful InitPlatform.
    static IPlatformClient* PlatformClient() { return mi_platformClient.get(); }
    static bool PopupPending() { return static_cast<bool>(mDel_onPopupsShow); }
    // Puts in a client of the caller's choice, for tests and for builds that bring their own platform.
    static void SetPlatformClient(std::unique_ptr<IPlatformClient> _client) {
        mi_platformClient = std::move(_client);
    }
    // Forgets the client, the callbacks and the ad unit data (between runs in tests).
    static void reset();

  private:
    QPlatform() = default;
    static std::string GetColorConversion(engine::Color _color);
    static std::string toHEX(float _value);
    // Stores the pop-up callback unless one is pending; false when the request is to be dropped.
    static bool TakePopupSlot(Platforms::OnPopupsShow& _onPopupsShow, std::string& _callBackPopupsParams);

    static inline Platforms::OnGetInstance mDel_onGetInstance;
    static inline Platforms::OnPopupsShow mDel_onPopupsShow;
    static inline std::string m_callBackPopupsParams;
    static inline Platforms::OnAppTryQuit mDel_onAppTryQuit;
    static inline Support::AdUnitData* m_adUnitData = nullptr;
    static inline std::unique_ptr<IPlatformClient> mi_platformClient;
};

}  // namespace QiroPlugin::Platforms
