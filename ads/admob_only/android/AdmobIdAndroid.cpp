/*
 * Test mode overwrites the identifiers with fixed test ones; otherwise those loaded into the
 * fields stay, and Init returns this same object, not a copy.
 */
#include "ads/admob_only/android/AdmobIdAndroid.hpp"

namespace QiroSDKOnlyAdmob::Android {

AdmobPlatform* AdmobIdAndroid::Init(bool _isTest) {
    if (_isTest) {
        SetAdmobAppID("ca-app-pub-3940256099942544~3347511713");
        SetAdmobBannersID("ca-app-pub-3940256099942544/6300978111", "", "");
        SetAdmobIntersID("ca-app-pub-3940256099942544/1033173712", "", "");
        SetAdmobRewardID("ca-app-pub-3940256099942544/5224354917");
    }
    return this;
}

}  // namespace QiroSDKOnlyAdmob::Android
