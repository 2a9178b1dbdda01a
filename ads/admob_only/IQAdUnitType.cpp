/*
 * Builds a new request for each load, reading the manager's s_isCOPPA() at that moment rather than
 * keeping it.
 */
#include "ads/admob_only/IQAdUnitType.hpp"

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"

namespace QiroSDKOnlyAdmob {

sdk::mobile_ads::AdRequest IQAdUnitType::CreateAdRequest() {
    return sdk::mobile_ads::AdRequest::Builder()
        .tag_for_child_directed_treatment(QiroSDKOnlyAdmob::getInstance()->s_isCOPPA())
        .build();
}

}  // namespace QiroSDKOnlyAdmob
