#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/AdUnitsiOS.hpp"
#include "engine/app/app.hpp"

namespace QiroPlugin::Main {

std::string AdUnitsAndroid::GetStoreIdentifier() {
    return engine::App::identifier();
}
std::string AdUnitsAndroid::GetUrlRate() {
    return "market://details?id=" + GetStoreIdentifier();
}
std::string AdUnitsAndroid::GetUrlSite(std::string _urlYourSite) {
    return _urlYourSite + "/game/" + GetStoreIdentifier();
}
std::string AdUnitsAndroid::GetUrlMoreGames(std::string _DeveloperName) {
    return "market://search?q=pub:" + _DeveloperName;
}

std::string AdUnitsiOS::GetUrlRate() {
    return "itms-apps://apps.apple.com/app/id" + GetStoreIdentifier();
}
std::string AdUnitsiOS::GetUrlSite(std::string _urlYourSite) {
    return _urlYourSite + "/ios/" + GetStoreIdentifier();
}
std::string AdUnitsiOS::GetUrlMoreGames(std::string _DeveloperName) {
    (void)_DeveloperName;
    return {};
}

}  // namespace QiroPlugin::Main
