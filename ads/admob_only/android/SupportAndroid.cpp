/*
 * Requests go out as calls by name on the Java object, and answers come back through invoke, which
 * picks the handler by name. A pop-up callback serves one answer and is then cleared, while the
 * quit callback stays set for further answers. Requests do not wait for the user's choice.
 */
#include "ads/admob_only/android/SupportAndroid.hpp"

#include "engine/core/log.hpp"
#include "sdk/java/support_library.hpp"

namespace QiroSDKOnlyAdmob::Android {

using sdk::java::Value;

// The Proxy base is built before this body runs, so object() can already be handed to the Java
// constructor, next to the current activity.
SupportAndroid::SupportAndroid() : sdk::java::Proxy(sdk::java::support_interface) {
    auto activity = sdk::java::get_static(sdk::java::player_class, "currentActivity").as_object();
    mc_support = sdk::java::Object::create(sdk::java::support_class, {activity, object()});
}

int32_t SupportAndroid::GetBannerHeight() {
    return mc_support->call("GetBannerHeight").as_int();
}

void SupportAndroid::SetCallback(QiroPlugin::Platforms::OnAppTryQuit _onAppTryQuit) {
    mDel_onAppTryQuit = _onAppTryQuit;
}

void SupportAndroid::ToastShow(int32_t _showTime, std::string _message) {
    mc_support->call("ToastShow", {_showTime, std::move(_message)});
}

void SupportAndroid::PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string,
                                std::string _title, std::string _mess, std::string _butYes) {
    // Stored before the Java call, so an answer that arrives early still finds its receiver. There
    // is one slot for all three overloads: a second request replaces a pending callback, and the
    // first requester then hears nothing.
    mDel_onPopupsShow = _onPopupsShow;
    mc_support->call("PopupsShow", {std::move(_title), std::move(_mess), std::move(_butYes)});
}

void SupportAndroid::PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string,
                                std::string _title, std::string _mess, std::string _butYes,
                                std::string _butNo) {
    mDel_onPopupsShow = _onPopupsShow;
    mc_support->call("PopupsShow",
                     {std::move(_title), std::move(_mess), std::move(_butYes), std::move(_butNo)});
}

void SupportAndroid::PopupsShow(QiroPlugin::Platforms::OnPopupsShow _onPopupsShow, std::string,
                                std::string _title, std::string _mess, std::string _butYes,
                                std::string _butNo, std::string _butLaiter) {
    mDel_onPopupsShow = _onPopupsShow;
    mc_support->call("PopupsShow", {std::move(_title), std::move(_mess), std::move(_butYes),
                                    std::move(_butNo), std::move(_butLaiter)});
}

void SupportAndroid::AppTryQuit(int32_t _systemLanguage) {
    mc_support->call("AppTryQuitShow", {_systemLanguage});
}

void SupportAndroid::OnPopupsShow(int32_t _butClick) {
    // An answer with no pop-up pending has nobody to go to; it is dropped with a note.
    if (!mDel_onPopupsShow) {
        engine::Log::warning("OnPopupsShow without a pending pop-up: " + std::to_string(_butClick));
        return;
    }
    auto callback = mDel_onPopupsShow;
    // The slot is emptied before the callback runs, because the callback may open another pop-up.
    // Clearing it afterwards would wipe the new request's callback, and its answer would be
    // dropped.
    mDel_onPopupsShow = {};
    callback(std::string(), _butClick);
}

// The callback is not cleared here, so one SetCallback serves each later quit request; with none
// set, the answer is ignored without a note.
void SupportAndroid::OnAppTryQuit(int32_t _answer) {
    if (mDel_onAppTryQuit) mDel_onAppTryQuit(_answer);
}

// The names must match the Java interface's methods exactly. An unknown name is ignored and gets
// the same empty value as a handled one.
Value SupportAndroid::invoke(const std::string& method, const sdk::java::Args& args) {
    if (method == "OnPopupsShow")
        OnPopupsShow(args.at(0).as_int());
    else if (method == "OnAppTryQuit")
        OnAppTryQuit(args.at(0).as_int());
    return {};
}

}  // namespace QiroSDKOnlyAdmob::Android
