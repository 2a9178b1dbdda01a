// SPDX-License-Identifier: MIT
// The facade's single instance, made on first demand from the template "_QiroManager" together with the ad
// manager from "_QiroSDKOnlyAdmob"; it answers the quit dialog.
#pragma once
#include <cstdint>

#include "ads/facade/QManager.hpp"

class QiroManager : public QiroPlugin::Support::QManager {
  public:
    // The call that creates the ad service yields nullptr; every later call yields the instance.
    static QiroManager* getInstance();
    // The instance if the ad service has started, without starting it (callers from outside the game).
    static QiroManager* existing() { return mc_this; }
    // A scene that goes away with the instance (tests, a second runtime) leaves no dangling instance behind.
    ~QiroManager() override;

    // The quit dialog's answer: below 0 Esc, 0 Continue, above 0 Exit (ends the app).
    void OnAppTryQuit(int32_t _answer);

    static void reset_for_tests();  // forget the instance (its scene objects belong to the scene)

  private:
    static QiroManager* mc_this;
};
