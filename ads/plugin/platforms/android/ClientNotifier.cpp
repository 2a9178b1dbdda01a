/*
 * Receives ad events from the Java SDK for one ad format and hands them to a Support::Notifier.
 * The constructor registers the proxy with the SDK, after which invoke unpacks each event by name
 * and a typed method turns the integer codes into enums.
 */
#include "ads/plugin/platforms/android/ClientNotifier.hpp"

#include "ads/plugin/support/Utils.hpp"

namespace QiroPlugin::Platforms::Android {

using Net = Support::Enums::EAdNetworkType;
using Price = Support::Enums::EAdUnitPrice;
using sdk::java::Args;
using sdk::java::Value;

// The notifier pointer is stored before registration, so an event arriving during that call
// already finds it. The Java method name is built from the format: _BANNER gives
// "AddNotifier_BANNER". The notifier is not owned and must outlive this proxy's events.
ClientNotifier::ClientNotifier(Support::Notifier* _notifierClient, Support::Enums::EAdUnitType _adUnitType)
    : sdk::java::Proxy(Support::Utils::IOnNotifier), mc_notifierClient(_notifierClient) {
    mc_notifierSDK = sdk::java::call_static(Support::Utils::NotifierAdUnitType,
                                            "AddNotifier" + Support::ToString(_adUnitType), {object()})
                         .as_object();
}

Value ClientNotifier::invoke(const std::string& method, const Args& a) {
    // Names and argument types are checked by the bridge against the interface before they get here.
    if (method == "OnLoaded")
        OnLoaded(a.at(0).as_int(), a.at(1).as_int());
    else if (method == "OnFailedToLoad")
        OnFailedToLoad(a.at(0).as_int(), a.at(1).as_int(), a.at(2).as_string());
    else if (method == "OnShowing")
        OnShowing(a.at(0).as_int(), a.at(1).as_int());
    else if (method == "OnClicked")
        OnClicked(a.at(0).as_int(), a.at(1).as_int());
    else if (method == "OnClosed")
        OnClosed(a.at(0).as_int(), a.at(1).as_int());
    else if (method == "OnRewarded")
        OnRewarded(a.at(0).as_int(), a.at(1).as_int(), a.at(2).as_bool(), a.at(3).as_string(),
                   a.at(4).as_string());
    // Events have no result, so Java gets an empty value whichever branch ran.
    return {};
}

// Codes 3 and 1 become _ADMOB and _MEDIUM. The casts do no range check: a network code of 9 stays
// 9 and ToString prints it as "9".
void ClientNotifier::OnLoaded(int32_t n, int32_t p) {
    mc_notifierClient->OnLoaded(static_cast<Net>(n), static_cast<Price>(p));
}
void ClientNotifier::OnFailedToLoad(int32_t n, int32_t p, std::string m) {
    mc_notifierClient->OnFailedToLoad(static_cast<Net>(n), static_cast<Price>(p), std::move(m));
}
void ClientNotifier::OnShowing(int32_t n, int32_t p) {
    mc_notifierClient->OnShowing(static_cast<Net>(n), static_cast<Price>(p));
}
void ClientNotifier::OnClicked(int32_t n, int32_t p) {
    mc_notifierClient->OnClicked(static_cast<Net>(n), static_cast<Price>(p));
}
void ClientNotifier::OnClosed(int32_t n, int32_t p) {
    mc_notifierClient->OnClosed(static_cast<Net>(n), static_cast<Price>(p));
}
// The key and value strings are passed on along with the flag, whether it is true or false.
void ClientNotifier::OnRewarded(int32_t n, int32_t p, bool r, std::string k, std::string v) {
    mc_notifierClient->OnRewarded(static_cast<Net>(n), static_cast<Price>(p), r, std::move(k), std::move(v));
}

}  // namespace QiroPlugin::Platforms::Android
