// SPDX-License-Identifier: MIT
// The shared body of the clients without a native SDK behind them (the no-op and the iOS client): every
// request is dropped, the answers that native code would give are handed to the plugin facade, and a quit
// answer is only logged.
#pragma once
#include "ads/plugin/platforms/IPlatformClient.hpp"

namespace QiroPlugin::Platforms {

class NoNativeClient : public IPlatformClient {
  public:
    void OnGetInstance() override;
    void ScenarioInit() override {}
    void SetNetworksParams(bool, bool, bool, bool, bool, bool) override {}
    void Start() override {}
    void ApplicationPause(bool) override {}
    void BannerShow() override {}
    void BannerHide() override {}
    void BannerSetGravity(BannerGravity) override {}
    void BannerSetBackground(bool) override {}
    void InterstitialSetPeriodShow(int32_t) override {}
    void InterstitialShow() override {}
    void ToastShow(int32_t, std::string) override {}
    void AppTryQuit(int32_t) override {}
    void OnAppTryQuit(int32_t _answer) override;
    void AppQuit() override {}

    void AddNetworkAdmobData(std::string, std::string, std::string, std::string, std::string, std::string,
                             std::string, std::string) override {}
    void AddNetworkFacebookData(std::string, std::string, std::string, std::string, std::string, std::string,
                                std::string, std::string) override {}
    void AddNetworkNuvexAdsData(std::string) override {}
    void CreateBannerXml(bool, int32_t, bool, std::string) override {}
    void BannerSetBackgroundColor(std::string) override {}
    void RewardShow(bool, std::string, std::string) override {}
    void PopupsShow(std::string, std::string, std::string) override {}
    void PopupsShow(std::string, std::string, std::string, std::string) override {}
    void PopupsShow(std::string, std::string, std::string, std::string, std::string) override {}
    void OnPopupsShow(int32_t _butClick) override;
};

}  // namespace QiroPlugin::Platforms
