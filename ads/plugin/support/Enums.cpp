/*
 * Turns the SDK's ad codes into text, with one overload per enum, each a switch that falls back to
 * the number.
 */
#include "ads/plugin/support/Enums.hpp"

namespace QiroPlugin::Support {

// The result is more than log text: ClientNotifier appends it to "AddNotifier" to form a Java
// method name, so these spellings must match the SDK.
std::string ToString(Enums::EAdUnitType e) {
    switch (e) {
        case Enums::EAdUnitType::_BANNER:
            return "_BANNER";
        case Enums::EAdUnitType::_INTERSTITIAL:
            return "_INTERSTITIAL";
        case Enums::EAdUnitType::_REWARD:
            return "_REWARD";
        case Enums::EAdUnitType::_ERROR:
            return "_ERROR";
    }
    // Reached when no case matches, since the codes are cast unchecked: 7 gives "7".
    return std::to_string(static_cast<int32_t>(e));
}

std::string ToString(Enums::EAdNetworkType e) {
    switch (e) {
        case Enums::EAdNetworkType::_CROSS_PROMOTION:
            return "_CROSS_PROMOTION";
        case Enums::EAdNetworkType::_EXCHANGE:
            return "_EXCHANGE";
        case Enums::EAdNetworkType::_QIRO_ADVERTISING:
            return "_QIRO_ADVERTISING";
        case Enums::EAdNetworkType::_ADMOB:
            return "_ADMOB";
        case Enums::EAdNetworkType::_FACEBOOK:
            return "_FACEBOOK";
        case Enums::EAdNetworkType::_NUVEX_ADS:
            return "_NUVEX_ADS";
        case Enums::EAdNetworkType::_ERROR:
            return "_ERROR";
    }
    return std::to_string(static_cast<int32_t>(e));
}

// Unlike the other two enums, prices have no _ERROR, so -99 prints as "-99".
std::string ToString(Enums::EAdUnitPrice e) {
    switch (e) {
        case Enums::EAdUnitPrice::_LOW:
            return "_LOW";
        case Enums::EAdUnitPrice::_MEDIUM:
            return "_MEDIUM";
        case Enums::EAdUnitPrice::_HIGH:
            return "_HIGH";
    }
    return std::to_string(static_cast<int32_t>(e));
}

}  // namespace QiroPlugin::Support
