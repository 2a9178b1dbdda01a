// SPDX-License-Identifier: MIT
// Draws what the ads SDK and the Java support library put on a phone's screen: the banner strip, full-screen
// interstitials and rewarded videos with their close buttons, toasts, pop-ups and the quit dialog. The
// player's presses go back to the SDK and the support library as their answers; in headless runs the input
// script answers the dialogs ("answer quit N", "answer popup N"). Full-screen ads and the banner strip are
// opaque; Back closes a full-screen ad once it may be closed (a rewarded video's countdown). With nothing
// on screen the overlay does no work: a few flags a frame; nor, when nothing is drawn (headless), in a frame
// with no press, release or Back for it.
#pragma once
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"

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

    // What the overlay takes of the input, as the layers over the game (engine/input/input_layers.hpp): the
    // dialogs (modal; Back answers them), a full-screen ad (everything), the banner strip (a press on it).
    static void install_input_layers();

    // The shown banners where the overlay draws them (a template: it runs twice a frame).
    template <class F>
    static void each_banner_rect(F&& f) {
        sdk::mobile_ads::Screen::each_banner(
            [&](const sdk::mobile_ads::ShownBanner& b) { f(banner_rect(b), b); });
    }
    // Where the overlay draws a shown banner: centred, at the top or bottom edge.
    static engine::Rect banner_rect(const sdk::mobile_ads::ShownBanner& b);
};

}  // namespace QiroSDKOnlyAdmob
