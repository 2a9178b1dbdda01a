// Draws what the ads SDK and the Java support library put on a phone's screen: the banner strip, full-screen
// interstitials and rewarded videos with their close buttons, toasts, pop-ups and the quit dialog. The
// player's presses go back to the SDK and the support library as their answers; in headless runs the input
// script answers the dialogs ("answer quit N", "answer popup N"). Full-screen ads and the banner strip are
// opaque; Back closes a full-screen ad once it may be closed (a rewarded video's countdown). With nothing
// on screen the overlay does no work: a few flags a frame.
#pragma once
#include "engine/core/component.hpp"

namespace QiroSDKOnlyAdmob {

class AdOverlay : public engine::Component {
  public:
    // It draws what covers the app, so its GUI goes on while a full-screen ad has the app paused.
    AdOverlay() {
        wants_gui = true;
        gui_while_paused = true;
    }

    void on_frame() override;
    void on_gui() override;

    // The input script's answers to the dialogs on screen (also called each frame by on_frame).
    static void answer_from_script();

    // A native dialog is modal: while one is on screen the game does not see the pointer or the Back key
    // (the Back key answers the dialog instead). Called once per frame before the frame runs; it queues the
    // capture to the start of the frame, after the input is read and before any component sees it.
    static void capture_input_for_dialogs();

  private:
    static void capture_now();
};

}  // namespace QiroSDKOnlyAdmob
