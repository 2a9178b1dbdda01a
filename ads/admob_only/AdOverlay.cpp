#include "ads/admob_only/AdOverlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/answers.hpp"
#include "engine/app/gui.hpp"
#include "engine/app/runtime.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input_layers.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace QiroSDKOnlyAdmob {

using engine::Gui;
using engine::Rect;

namespace {

bool dialogs_shown() {
    using sdk::java::NativeUi;
    return NativeUi::quit_dialog_shown() || NativeUi::popup_shown();
}

bool at_top(sdk::mobile_ads::AdPosition p) {
    using sdk::mobile_ads::AdPosition;
    return p == AdPosition::Top || p == AdPosition::TopLeft || p == AdPosition::TopRight;
}

// One line of text: the unit the overlay's boxes and buttons are measured in.
float text_unit(float screen_height) {
    return std::max(16.0f, std::round(screen_height / 28.0f));
}

}  // namespace

Rect AdOverlay::banner_rect(const sdk::mobile_ads::ShownBanner& b) {
    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    float w = std::min(b.width_px, W), h = b.height_px;
    return Rect{(W - w) / 2, at_top(b.position) ? 0.0f : H - h, w, h};
}

void AdOverlay::install_input_layers() {
    using engine::InputClaim;
    using engine::InputLayer;
    using engine::InputLayers;
    using engine::InputState;
    // A dialog is modal: it takes every press and the Back key, which answers it as Back.
    InputLayers::set(
        InputLayer::dialogs,
        [](const InputState&) {
            const bool on = dialogs_shown();
            return InputClaim{on, on};
        },
        [](const InputState& taken) {
            using sdk::java::NativeUi;
            if (!taken.escape_down) return;
            // A scripted answer already waiting was meant for this dialog, which Back has answered now: it
            // goes with it rather than answering the next dialog of its kind the moment that one opens.
            if (NativeUi::quit_dialog_shown()) {
                NativeUi::answer_quit(sdk::java::answer::back);
                engine::Answers::take("quit");
            } else if (NativeUi::popup_shown()) {
                NativeUi::answer_popup(sdk::java::answer::back);
                engine::Answers::take("popup");
            }
        });
    // A full-screen ad is another activity over the app: everything is its own.
    InputLayers::set(InputLayer::fullscreen, [](const InputState&) {
        const bool on = sdk::mobile_ads::Screen::fullscreen().has_value();
        return InputClaim{on, on};
    });
    // The banner strip takes a press that goes down on it.
    InputLayers::set(InputLayer::banner, [](const InputState& in) {
        bool on = false;
        each_banner_rect(
            [&](Rect r, const sdk::mobile_ads::ShownBanner&) { on = on || r.contains(in.pointer_position); });
        return InputClaim{on, false};
    });
}

void AdOverlay::answer_from_script() {
    using sdk::java::NativeUi;
    if (NativeUi::quit_dialog_shown())
        if (auto a = engine::Answers::take("quit")) NativeUi::answer_quit(*a);
    if (NativeUi::popup_shown())
        if (auto a = engine::Answers::take("popup")) NativeUi::answer_popup(*a);
}

void AdOverlay::on_frame() {
    // The SDK's answers are pumped once a frame, before the input, by the frame loop's hook.
    answer_from_script();
}

void AdOverlay::on_gui() {
    using sdk::java::NativeUi;
    const bool dialogs = dialogs_shown();
    if (sdk::mobile_ads::Screen::idle() && !NativeUi::toasts_shown() && !dialogs) return;
    const engine::InputState& banner_in = engine::InputLayers::of(engine::InputLayer::banner);
    const engine::InputState& fs_in = engine::InputLayers::of(engine::InputLayer::fullscreen);
    const engine::InputState& dialog_in = engine::InputLayers::of(engine::InputLayer::dialogs);
    // When nothing is drawn (headless) the overlay's buttons are all it does, and a button does nothing in a
    // frame whose input has no press, release or Back: such a frame, the round's usual one, costs two looks.
    // Toasts still go through, as showing them is what drops the expired ones.
    auto busy = [](const engine::InputState& in) {
        return in.pointer_down || in.pointer_held || in.pointer_up || in.escape_down;
    };
    const engine::Runtime* runtime = engine::Runtime::current();
    if (!(runtime && runtime->drawing()) && !busy(banner_in) && !busy(fs_in) && !busy(dialog_in) &&
        !NativeUi::toasts_shown())
        return;

    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    const float unit = text_unit(H);
    // The SDK and the system UI go on while the app is paused: they keep the run's clock.
    double now = engine::Time::run_time();

    // Banners, at their position, on an opaque strip; under a full-screen ad there is nothing to press.
    float banner_top = H;
    auto fs = sdk::mobile_ads::Screen::fullscreen();
    if (!fs)
        each_banner_rect([&](Rect r, const sdk::mobile_ads::ShownBanner& b) {
            if (!at_top(b.position)) banner_top = std::min(banner_top, r.y);
            Gui::panel(r);
            if (Gui::button(r, "Test Ad - banner", banner_in)) b.view->click();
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
        if (Gui::button({W * 0.2f, H * 0.4f + unit * 5.5f, W * 0.6f, unit * 2}, "Open the advertiser", fs_in))
            sdk::mobile_ads::Screen::click_fullscreen();
        // The close button appears when the ad may be closed; Back closes it then too, as on a phone.
        if (closable &&
            (Gui::button({W - unit * 3.5f, unit, unit * 2.5f, unit * 2.5f}, "X", fs_in) || fs_in.escape_down))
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
        if (Gui::button(slot(0), q->stay, dialog_in))
            sdk::java::NativeUi::answer_quit(sdk::java::answer::stay);
        else if (Gui::button(slot(1), q->exit, dialog_in))
            sdk::java::NativeUi::answer_quit(sdk::java::answer::exit);
    } else if (auto p = sdk::java::NativeUi::popup()) {
        auto slot = dialog(p->title, p->message, p->buttons.size());
        for (std::size_t i = 0; i < p->buttons.size(); ++i)
            if (Gui::button(slot(i), p->buttons[i], dialog_in)) {
                sdk::java::NativeUi::answer_popup(sdk::java::popup_code(i));
                break;
            }
    }
}

}  // namespace QiroSDKOnlyAdmob
