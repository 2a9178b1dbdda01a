#pragma once
#include "ads/admob_only/AdmobPlatform.hpp"

namespace QiroSDKOnlyAdmob::Android {

// The Android identifiers; in test mode the ads service's public Android test identifiers.
class AdmobIdAndroid : public AdmobPlatform {
  public:
    AdmobPlatform* Init(bool _isTest) override;
};

}  // namespace QiroSDKOnlyAdmob::Android
