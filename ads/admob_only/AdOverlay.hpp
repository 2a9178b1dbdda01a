// Draws what the ads SDK and the Java support library put on a phone's screen: the banner strip, full-screen
// interstitials and rewarded videos with their close buttons, toasts, pop-ups and the quit dialog. The
// player's presses go back to the SDK and the support library as their answers; in headless runs the input
// script answers the dialogs ("answer quit N", "answer popup N").
#pragma once
#include "engine/core/component.hpp"

namespace QiroSDKOnlyAdmob {

class AdOverlay : public engine::Component {
  public:
    AdOverlay() { wants_gui = true; }

    void on_frame() override;
    void on_gui() override;

    // The input script's answers to the dialogs on screen (also called each frame by on_frame).
    static void answer_from_script();
};

}  // namespace QiroSDKOnlyAdmob
