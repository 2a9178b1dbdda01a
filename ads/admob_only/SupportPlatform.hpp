#pragma once

namespace QiroSDKOnlyAdmob {

// Kept for the platform layout; nothing uses it.
class SupportPlatform {
  public:
    SupportPlatform() = default;
};

}  // namespace QiroSDKOnlyAdmob
