// SPDX-License-Identifier: MIT
// The ad inspector: a panel over the running game (the app is not paused) that shows what the ad layer is
// doing, as a game maker needs to see it on the device: per format and tier the unit, its status, its last
// error with its code, its loads, fills, failures and shows; the retry or restart that waits and its time
// left; the interstitial and rewarded intervals' time left; the ads-off switch; the banner's wanted and
// actual visibility and height; the last ad events with their times. F2 opens and closes it, and so does a
// press held a second in the top-left corner (touch). It is the top layer of the input: while open, a press
// on the panel is its own, and the rest of the screen stays the game's. Drawn with the game's own GUI.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace QiroSDKOnlyAdmob {

class AdInspector : public engine::Component {
  public:
    AdInspector() {
        wants_frame = false;
        wants_gui = true;
        gui_while_paused = true;  // what covers the app is shown too
    }
    void on_gui() override;

    static bool open();
    static void set_open(bool on);
    // The lines the panel shows now (also what tests read).
    static std::vector<std::string> lines();
    // Claims the inspector's input layer (once per process).
    static void install_input_layer();
};

}  // namespace QiroSDKOnlyAdmob
