// SPDX-License-Identifier: MIT
// The support bridge: native toasts, pop-ups with one to three buttons and the quit dialog, with their
// answers handed back through callbacks.
#pragma once
#include <cstdint>
#include <string>

#include "ads/facade/Callbacks.hpp"

namespace QiroSDKOnlyAdmob {

// The abstract side of the support bridge, which Platforms creates on first use and hands out as a
// plain pointer.
class IOnSupport {
  public:
    // Virtual because Platforms owns the implementation through a unique_ptr to this base and
    // deletes it that way.
    virtual ~IOnSupport() = default;
    // In landscape, QBanners compares this value with 400 to choose the banner size.
    virtual int32_t GetBannerHeight() = 0;
    // The callback type is written in full here and below: inside the class the short name means
    // the method OnAppTryQuit.
    virtual void SetCallback(QiroPlugin::Platforms::OnAppTryQuit _onAppTryQuit) = 0;
    virtual void ToastShow(int32_t _showTime, std::string _message) = 0;
    // The three overloads differ only in the number of button texts: one, two or three.
    virtual void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                            std::string _title, std::string _mess, std::string _butYes) = 0;
    virtual void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                            std::string _title, std::string _mess, std::string _butYes,
                            std::string _butNo) = 0;
    virtual void PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string _callBackParams,
                            std::string _title, std::string _mess, std::string _butYes, std::string _butNo,
                            std::string _butLaiter) = 0;
    virtual void AppTryQuit(int32_t _systemLanguage) = 0;
    virtual void OnPopupsShow(int32_t _butClick) = 0;
    virtual void OnAppTryQuit(int32_t _answer) = 0;
};

}  // namespace QiroSDKOnlyAdmob
