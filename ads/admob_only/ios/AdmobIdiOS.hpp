#pragma once
#include "ads/admob_only/AdmobPlatform.hpp"

namespace QiroSDKOnlyAdmob::iOS {

// The iOS identifiers; in test mode the ads service's public iOS test identifiers. Nothing selects it yet.
class AdmobIdiOS : public AdmobPlatform {
  public:
    AdmobPlatform* Init(bool _isTest) override;
};

}  // namespace QiroSDKOnlyAdmob::iOS
