/*
 * Builds the store and site links for the two platforms from a store identifier: Android takes it
 * from the running app, iOS from the component's field. Identifiers and the developer name are
 * percent-encoded, so that a reserved character in them cannot change the link's structure.
 */
#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/AdUnitsiOS.hpp"
#include "ads/site_address.hpp"
#include "engine/app/app.hpp"
#include "engine/app/url.hpp"

namespace QiroPlugin::Main {

std::string AdUnitsAndroid::GetStoreIdentifier() {
    return engine::App::identifier();
}
std::string AdUnitsAndroid::GetUrlRate() {
    return "market://details?id=" + engine::percent_encode(GetStoreIdentifier());
}
std::string AdUnitsAndroid::GetUrlSite(std::string _urlYourSite) {
    return ads::site_page(_urlYourSite, "/game/" + engine::percent_encode(GetStoreIdentifier()));
}
std::string AdUnitsAndroid::GetUrlMoreGames(std::string _DeveloperName) {
    return "market://search?q=pub:" + engine::percent_encode(_DeveloperName);
}

std::string AdUnitsiOS::GetUrlRate() {
    return "itms-apps://apps.apple.com/app/id" + engine::percent_encode(GetStoreIdentifier());
}
std::string AdUnitsiOS::GetUrlSite(std::string _urlYourSite) {
    return ads::site_page(_urlYourSite, "/ios/" + engine::percent_encode(GetStoreIdentifier()));
}
// There is no such link here: callers get an empty string whatever the name.
std::string AdUnitsiOS::GetUrlMoreGames(std::string _DeveloperName) {
    (void)_DeveloperName;
    return {};
}

}  // namespace QiroPlugin::Main
