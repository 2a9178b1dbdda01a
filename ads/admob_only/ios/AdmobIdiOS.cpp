/*
 * In test mode Init replaces the identifiers with fixed test ones; otherwise the loaded values
 * stay, and the object itself is returned.
 */
#include "ads/admob_only/ios/AdmobIdiOS.hpp"

namespace QiroSDKOnlyAdmob::iOS {

AdmobPlatform* AdmobIdiOS::Init(bool _isTest) {
    if (_isTest) {
        SetAdmobAppID("ca-app-pub-3940256099942544~1458002511");
        SetAdmobBannersID("ca-app-pub-3940256099942544/2934735716", "", "");
        SetAdmobIntersID("ca-app-pub-3940256099942544/4411468910", "", "");
        SetAdmobRewardID("ca-app-pub-3940256099942544/1712485313");
    }
    return this;
}

}  // namespace QiroSDKOnlyAdmob::iOS
