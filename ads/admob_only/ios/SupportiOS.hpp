// SPDX-License-Identifier: MIT
// The iOS support bridge: a placeholder without a native side. A quit request answers exit at once; pop-ups
// are never answered.
#pragma once
#include "ads/admob_only/IOnSupport.hpp"

namespace QiroSDKOnlyAdmob::iOS {

// Keeps the same callback rules as the Android bridge, one use per pop-up answer and a lasting
// quit callback, so callers need not tell the two apart.
class SupportiOS : public IOnSupport {
  public:
    // A constant, whatever the screen or the banner's state.
    int32_t GetBannerHeight() override { return 1090; }
    void SetCallback(QiroPlugin::Platforms::OnAppTryQuit _onAppTryQuit) override {
        mDel_onAppTryQuit = _onAppTryQuit;
    }
    void ToastShow(int32_t, std::string) override {}
    void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string, std::string, std::string,
                    std::string) override {
        // The request is only remembered: no dialog opens, and a later request from any overload
        // takes its place.
        mDel_onPopupsShow = _onPopupsShow;
    }
    void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string, std::string, std::string,
                    std::string, std::string) override {
        mDel_onPopupsShow = _onPopupsShow;
    }
    void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string, std::string, std::string,
                    std::string, std::string, std::string) override {
        mDel_onPopupsShow = _onPopupsShow;
    }
    // 1 is above 0, which means exit. The callback runs inside this call, before AppTryQuit
    // returns, so SetCallback must come first or the request has no effect.
    void AppTryQuit(int32_t) override { OnAppTryQuit(1); }
    void OnPopupsShow(int32_t _butClick) override {
        if (!mDel_onPopupsShow) return;
        auto callback = mDel_onPopupsShow;
        // Emptied before the call, so a pop-up requested from inside the callback keeps its own
        // receiver.
        mDel_onPopupsShow = {};
        callback(std::string(), _butClick);
    }
    void OnAppTryQuit(int32_t _answer) override {
        if (mDel_onAppTryQuit) mDel_onAppTryQuit(_answer);
    }

  private:
    void* mc_support = nullptr;
    QiroPlugin::Platforms::OnAppTryQuit mDel_onAppTryQuit;
    QiroPlugin::Platforms::OnPopupsShow mDel_onPopupsShow;
};

}  // namespace QiroSDKOnlyAdmob::iOS
