#include "ads/admob_only/AdOverlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/answers.hpp"
#include "engine/app/gui.hpp"
#include "engine/app/screen.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/input/input.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace QiroSDKOnlyAdmob {

using engine::Gui;
using engine::Rect;

namespace {
// The input the dialog's own buttons get back in the GUI pass.
bool g_captured = false;
engine::InputState g_saved;
}  // namespace

void AdOverlay::capture_input_for_dialogs() {
    using sdk::java::NativeUi;
    if (NativeUi::quit_dialog_shown() || NativeUi::popup_shown())
        engine::MainThread::post(&AdOverlay::capture_now);
}

void AdOverlay::capture_now() {
    using sdk::java::NativeUi;
    bool quit = NativeUi::quit_dialog_shown(), popup = NativeUi::popup_shown();
    if (!quit && !popup) return;
    g_saved = engine::Input::state();
    g_captured = true;
    engine::Input::set_state({});
    if (g_saved.escape_down) {
        if (quit)
            NativeUi::answer_quit(sdk::java::answer::back);
        else
            NativeUi::answer_popup(sdk::java::answer::back);
        g_saved.escape_down = false;
    }
}

void AdOverlay::answer_from_script() {
    using sdk::java::NativeUi;
    if (NativeUi::quit_dialog_shown())
        if (auto a = engine::Answers::take("quit")) NativeUi::answer_quit(*a);
    if (NativeUi::popup_shown())
        if (auto a = engine::Answers::take("popup")) NativeUi::answer_popup(*a);
}

void AdOverlay::on_frame() {
    // The frame loop also settles before each update; this covers loops that do not run the hooks. Both
    // are a flag test when nothing is in flight or on screen.
    sdk::mobile_ads::Simulation::settle();
    answer_from_script();
}

void AdOverlay::on_gui() {
    if (g_captured) {
        engine::Input::set_state(g_saved);
        g_captured = false;
    }
    using sdk::java::NativeUi;
    const bool dialogs = NativeUi::quit_dialog_shown() || NativeUi::popup_shown();
    if (sdk::mobile_ads::Screen::idle() && !NativeUi::toasts_shown() && !dialogs) return;

    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    const float unit = std::max(16.0f, std::round(H / 28.0f));  // one line of text
    // The SDK and the system UI go on while the app is paused: they keep the run's clock.
    double now = engine::Time::run_time();

    // Banners, at their position, on an opaque strip; under a full-screen ad there is nothing to press.
    float banner_top = H;
    auto fs = sdk::mobile_ads::Screen::fullscreen();
    if (!fs)
        sdk::mobile_ads::Screen::each_banner([&](const sdk::mobile_ads::ShownBanner& b) {
            float w = std::min(b.width_px, W), h = b.height_px;
            bool top = b.position == sdk::mobile_ads::AdPosition::Top ||
                       b.position == sdk::mobile_ads::AdPosition::TopLeft ||
                       b.position == sdk::mobile_ads::AdPosition::TopRight;
            Rect r{(W - w) / 2, top ? 0.0f : H - h, w, h};
            if (!top) banner_top = std::min(banner_top, r.y);
            Gui::panel(r);
            if (Gui::button(r, "Test Ad - banner")) b.view->click();
        });

    // Toasts, above the banner.
    if (NativeUi::toasts_shown()) {
        auto toasts = NativeUi::toasts(now);
        float y = banner_top - unit * 2.5f;
        for (auto it = toasts.rbegin(); it != toasts.rend(); ++it, y -= unit * 2)
            Gui::box({W * 0.1f, y, W * 0.8f, unit * 1.6f}, it->message);
    }

    // A full-screen ad covers everything but the dialogs, opaquely: it is another activity.
    if (fs) {
        Gui::panel({0, 0, W, H});
        bool rewarded = fs->format == sdk::mobile_ads::Format::rewarded;
        bool closable = sdk::mobile_ads::Screen::fullscreen_closable();
        // Boxed texts are centred; plain labels would start at the left edge.
        Gui::box({W * 0.1f, H * 0.4f, W * 0.8f, unit * 2},
                 rewarded ? "Test Ad - rewarded video" : "Test Ad - interstitial");
        if (rewarded) {
            double left = std::max(0.0, fs->duration - (now - fs->shown_at));
            char text[64];
            if (fs->rewarded || left <= 0)
                std::snprintf(text, sizeof text, "Reward granted");
            else if (!closable)
                std::snprintf(text, sizeof text, "Reward in %d s", static_cast<int>(std::ceil(left)));
            else
                std::snprintf(text, sizeof text, "Reward in %d s - closing now gives none",
                              static_cast<int>(std::ceil(left)));
            Gui::box({W * 0.1f, H * 0.4f + unit * 2.5f, W * 0.8f, unit * 2}, text);
        }
        if (Gui::button({W * 0.2f, H * 0.4f + unit * 5.5f, W * 0.6f, unit * 2}, "Open the advertiser"))
            sdk::mobile_ads::Screen::click_fullscreen();
        // The close button appears when the ad may be closed; Back closes it then too, as on a phone.
        if (closable && (Gui::button({W - unit * 3.5f, unit, unit * 2.5f, unit * 2.5f}, "X") ||
                         (!dialogs && engine::Input::get_key_down(engine::KeyCode::escape))))
            sdk::mobile_ads::Screen::close_fullscreen();
    }

    // Native dialogs.
    auto dialog = [&](std::string_view title, std::string_view message, std::size_t buttons) {
        Rect box{W * 0.04f, H * 0.32f, W * 0.92f, unit * 9};
        // The game dims behind the dialog, and the stacked box is nearly opaque, so its text stays legible
        // over the menu's labels.
        Gui::box({0, 0, W, H});
        for (int i = 0; i < 3; ++i) Gui::box(box);
        const float pad = unit * 0.6f;
        Gui::label({box.x + pad, box.y + unit * 0.5f, box.w - 2 * pad, unit * 1.5f}, title);
        Gui::label({box.x + pad, box.y + unit * 2.5f, box.w - 2 * pad, unit * 2.5f}, message);
        float bw = (box.w - unit) / static_cast<float>(buttons);
        return [=](std::size_t i) {
            return Rect{box.x + unit * 0.5f + bw * static_cast<float>(i), box.y + box.h - unit * 3,
                        bw - unit * 0.5f, unit * 2.2f};
        };
    };
    if (!dialogs) return;
    if (auto q = sdk::java::NativeUi::quit_dialog()) {
        auto slot = dialog(q->title, q->message, 2);
        if (Gui::button(slot(0), q->stay))
            sdk::java::NativeUi::answer_quit(sdk::java::answer::stay);
        else if (Gui::button(slot(1), q->exit))
            sdk::java::NativeUi::answer_quit(sdk::java::answer::exit);
    } else if (auto p = sdk::java::NativeUi::popup()) {
        auto slot = dialog(p->title, p->message, p->buttons.size());
        for (std::size_t i = 0; i < p->buttons.size(); ++i)
            if (Gui::button(slot(i), p->buttons[i])) {
                sdk::java::NativeUi::answer_popup(sdk::java::popup_code(i));
                break;
            }
    }
}

}  // namespace QiroSDKOnlyAdmob
