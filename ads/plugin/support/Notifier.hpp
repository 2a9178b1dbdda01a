// SPDX-License-Identifier: MIT
// Receiver of one ad format's events. The base ignores everything; the formats of QiroPlugin::Main log and,
// for rewarded videos, deliver the result. A notifier owns the platform proxy that feeds it, so the proxy
// never outlives the component it calls.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "ads/plugin/platforms/IOnNotifier.hpp"
#include "ads/plugin/support/Enums.hpp"
#include "engine/core/component.hpp"

namespace QiroPlugin::Support {

class Notifier : public engine::Component {
  public:
    Notifier() { wants_frame = false; }

    virtual void OnLoaded(Enums::EAdNetworkType, Enums::EAdUnitPrice) {}
    virtual void OnFailedToLoad(Enums::EAdNetworkType, Enums::EAdUnitPrice, std::string) {}
    virtual void OnShowing(Enums::EAdNetworkType, Enums::EAdUnitPrice) {}
    virtual void OnClicked(Enums::EAdNetworkType, Enums::EAdUnitPrice) {}
    virtual void OnClosed(Enums::EAdNetworkType, Enums::EAdUnitPrice) {}
    virtual void OnRewarded(Enums::EAdNetworkType, Enums::EAdUnitPrice, bool, std::string, std::string) {}

    Enums::EAdUnitType AdUnitType() const { return me_adUnitType; }

    void KeepClientNotifier(std::unique_ptr<Platforms::IOnNotifier> client) {
        mc_clientNotifier = std::move(client);
    }
    Platforms::IOnNotifier* GetClientNotifier() const { return mc_clientNotifier.get(); }

  protected:
    // One error-level line: "_" + class name + "___" + event + "___" + network + "___" + price (+ message).
    void LogEvent(std::string_view _className, std::string_view _event, Enums::EAdNetworkType _network,
                  Enums::EAdUnitPrice _price, const std::string* _messageError = nullptr) const;

    Enums::EAdUnitType me_adUnitType = Enums::EAdUnitType::_ERROR;

  private:
    std::unique_ptr<Platforms::IOnNotifier> mc_clientNotifier;
};

}  // namespace QiroPlugin::Support
