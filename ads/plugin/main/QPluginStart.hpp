// SPDX-License-Identifier: MIT
// Starts the plugin from a scene: a facade subclass that calls the protected Init of QManager with its own
// configuration, as a game that wants the multi-network plugin would. Its scene object must carry the
// Android ad unit data beside it. The quit answer goes to the facade instance.
#pragma once
#include <cstdint>

#include "ads/facade/QManager.hpp"

namespace QiroPlugin::Main {

class QPluginStart : public Support::QManager {
  public:
    QPluginStart() { wants_frame = false; }
    void on_start() override;
    void OnAppTryQuit(int32_t _answer);
};

}  // namespace QiroPlugin::Main
