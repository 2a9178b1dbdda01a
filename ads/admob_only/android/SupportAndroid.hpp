// SPDX-License-Identifier: MIT
// The Android support bridge: a proxy of "com.qiroplugin.support.IOnSupport" that drives the makers' Java
// support object and receives its answers by method name (on the main thread, through the Java bridge).
#pragma once
#include "ads/admob_only/IOnSupport.hpp"
#include "sdk/java/bridge.hpp"

namespace QiroSDKOnlyAdmob::Android {

class SupportAndroid : public sdk::java::Proxy, public IOnSupport {
  public:
    SupportAndroid();

    int32_t GetBannerHeight() override;
    void SetCallback(QiroPlugin::Platforms::OnAppTryQuit _onAppTryQuit) override;
    void ToastShow(int32_t _showTime, std::string _message) override;
    void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                    std::string _title, std::string _mess, std::string _butYes) override;
    void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                    std::string _title, std::string _mess, std::string _butYes, std::string _butNo) override;
    void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                    std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                    std::string _butLaiter) override;
    void AppTryQuit(int32_t _systemLanguage) override;
    void OnPopupsShow(int32_t _butClick) override;
    void OnAppTryQuit(int32_t _answer) override;

    // Calls from the Java side.
    sdk::java::Value invoke(const std::string& method, const sdk::java::Args& args) override;

  private:
    sdk::java::ObjectRef mc_support;
    QiroPlugin::Platforms::OnAppTryQuit mDel_onAppTryQuit;
    QiroPlugin::Platforms::OnPopupsShow mDel_onPopupsShow;
};

}  // namespace QiroSDKOnlyAdmob::Android
