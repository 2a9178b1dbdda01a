/*
 * Turns the live state of the ad layer into rows of text and draws them over the game. Each on_gui
 * call first follows the corner press, then, if the panel is open, asks lines() for fresh text and
 * draws it. The open flag is shared by the gesture, the Close button, the input layer and
 * set_open. The row count of the last drawing is kept as well, because the input layer needs the
 * panel's size to decide which presses belong to it.
 */
#include "ads/inspector/AdInspector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "ads/facade/QSupport.hpp"
#include "ads/report/AdsReport.hpp"
#include "engine/app/gui.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/core/screen.hpp"
#include "engine/input/input_layers.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"

namespace QiroSDKOnlyAdmob {

using engine::Rect;
using sdk::mobile_ads::Format;

namespace {

struct State {
    bool open = false;
    // The long press in the corner.
    bool pressing = false, fired = false;
    // Run time in seconds at which the press began; meaningful only while pressing is set.
    double pressed_at = 0;
};
// One State per engine context, which lets the static functions and the component work on the same
// flags.
State& state() {
    return engine::Context::current().get<State>();
}

// In seconds. The comparison in on_gui allows 1e-6 on top, so a hold that rounding leaves just
// under 1.0 still counts.
constexpr double long_press = 1.0;

// A fortieth of the screen height, but at least 24: a height of 1920 gives 48, while 800 would
// give 20 and is raised to 24.
float row_height() {
    return std::max(24.0f, std::round(static_cast<float>(engine::Screen::height()) / 40.0f));
}
// A tenth of the screen width, but at least 48, so the corner stays large enough to hit: 1080
// gives 108, 400 gives 48.
float corner_side() {
    return std::max(48.0f, static_cast<float>(engine::Screen::width()) * 0.1f);
}

// Text beyond 159 characters is cut off. The arguments go straight to snprintf, so their types
// must match the format.
std::string fmt(const char* f, auto... v) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, v...);
    return buf;
}

const char* status_name(AdUnitLoadStatus s) {
    switch (s) {
        case AdUnitLoadStatus::none:
            return "none";
        case AdUnitLoadStatus::loading:
            return "loading";
        case AdUnitLoadStatus::ready:
            return "ready";
        case AdUnitLoadStatus::failed:
            return "failed";
    }
    return "?";
}

// The code the banner waterfall gives a failure text; the same table for every format.
int error_code(const std::string& e) {
    // The whole text must match, case included; any other text gives 0.
    return e == "No Fill"           ? 4
           : e == "Network Error"   ? 3
           : e == "Invalid Request" ? 2
           : e == "Internal Error"  ? 1
                                    : 0;
}

// The end of a unit identifier: the part that differs between tiers.
std::string short_unit(const std::string& u) {
    if (u.empty()) return "(none)";
    // A longer identifier becomes 13 characters, three dots and its last ten, which just fills the
    // %-13s column of tier_line.
    return u.size() <= 10 ? u : "..." + u.substr(u.size() - 10);
}

// A due time of 12.5 at now 10 gives "2.5 s"; one already past gives "0.0 s", and none at all
// gives "-".
std::string left(std::optional<double> due, double now) {
    if (!due) return "-";
    return fmt("%.1f s", std::max(0.0, *due - now));
}

// Counts are looked up by format and unit, so two tiers of a format with the same unit show the
// same numbers. Without a report or an entry for the unit they are all 0.
std::string tier_line(const char* tier, const std::string& unit, AdUnitLoadStatus status, Format f) {
    const ads::AdsReport* report = ads::run_report();
    const ads::AdsReport::Counts* c = report ? report->counts(f, unit) : nullptr;
    uint64_t failures = 0;
    if (c)
        for (const auto& [text, n] : c->failures) failures += n;
    // The last error stays on the line next to the current status, so a tier that is ready can
    // still show an earlier failure.
    std::string err = c && !c->last_error.empty()
                          ? fmt("%s (%d)", c->last_error.c_str(), error_code(c->last_error))
                          : std::string("-");
    // L, F, X and S stand for loads, fills, failures and shows. The casts make the counters fit
    // %llu whatever type they have.
    return fmt(" %-6s %-13s %-7s L%llu F%llu X%llu S%llu  %s", tier, short_unit(unit).c_str(),
               status_name(status), static_cast<unsigned long long>(c ? c->loads : 0),
               static_cast<unsigned long long>(c ? c->fills : 0), static_cast<unsigned long long>(failures),
               static_cast<unsigned long long>(c ? c->shows : 0), err.c_str());
}

// Indexed by tier number, the same one that unit(i) and the GetAdmob...ID(i) calls take.
const char* tier_names[] = {"low", "medium", "high"};

}  // namespace

bool AdInspector::open() {
    return state().open;
}
void AdInspector::set_open(bool on) {
    state().open = on;
}

std::vector<std::string> AdInspector::lines() {
    std::vector<std::string> out;
    // Waiting times are measured against this clock, whereas the event rows at the end carry run
    // time, as their heading says.
    const double now = engine::Time::time_d();
    auto* m = QiroSDKOnlyAdmob::getInstance();
    out.push_back(fmt("AD INSPECTOR  t=%.1f s  ads off: %s", now, QSupport::m_isDisableAds ? "yes" : "no"));
    if (!m || !m->mc_admobPlatform) {
        out.push_back("the ad service has not started");
        return out;
    }
    AdmobPlatform& ids = *m->mc_admobPlatform;
    using R = QiroSDKOnlyAdmob::Retry;
    if (QBanners* b = m->banners()) {
        out.push_back(fmt("BANNER  wanted %s  on screen %s  height %.3f  restart in %s",
                          b->wanted() ? "yes" : "no",
                          sdk::mobile_ads::Screen::banners_on_screen() ? "yes" : "no", b->GetBannerHeight(),
                          left(m->retry_due(R::banners), now).c_str()));
        for (int32_t i = 2; i >= 0; --i) {
            std::string line = tier_line(tier_names[i], ids.GetAdmobBannerID(i),
                                         b->unit(i)->me_adUnitLoadStatus, Format::banner);
            if (b->active() == b->unit(i)) line += "  *active";
            out.push_back(line);
        }
    } else {
        out.push_back("BANNER  not used");
    }
    if (QInters* in = m->inters()) {
        // last_show_time() is read here as the moment the interval ends: left() subtracts now from
        // it.
        out.push_back(fmt("INTERSTITIAL  interval left %s  retry in %s",
                          left(static_cast<double>(in->last_show_time()), now).c_str(),
                          left(m->retry_due(R::inters), now).c_str()));
        for (int32_t i = 2; i >= 0; --i)
            out.push_back(tier_line(tier_names[i], ids.GetAdmobInterID(i), in->unit(i)->me_adUnitLoadStatus,
                                    Format::interstitial));
    } else {
        out.push_back("INTERSTITIAL  not used");
    }
    if (QRewards* r = m->rewards()) {
        out.push_back(fmt("REWARDED  interval left %s  retry in %s",
                          left(static_cast<double>(QRewards::last_show_time()), now).c_str(),
                          left(m->retry_due(R::reward), now).c_str()));
        // Rewarded videos have a single unit, so there is one row and no loop over tiers.
        out.push_back(
            tier_line("low", ids.GetAdmobRewardID(), r->unit()->me_adUnitLoadStatus, Format::rewarded));
    } else {
        out.push_back("REWARDED  not used");
    }
    const ads::AdsReport* report = ads::run_report();
    auto events = report ? report->last_events() : std::vector<ads::AdsReport::Event>{};
    out.push_back(fmt("LAST %zu AD EVENTS (run time)", events.size()));
    // Walked backwards, so the last entry of the list is the first row.
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        out.push_back(fmt("%7.1f %s%s %s %s%s%s", it->run_time, it->plugin ? "plugin " : "",
                          sdk::mobile_ads::to_string(it->format), it->op.c_str(),
                          short_unit(it->unit).c_str(), it->error.empty() ? "" : " ", it->error.c_str()));
    return out;
}

namespace {

// The panel's rectangle: the rows it has, from the top.
Rect panel_rect(std::size_t rows) {
    // The extra half row is the margin around the text, which starts a quarter row down: 10 rows
    // of 48 make a panel 504 high.
    const float W = static_cast<float>(engine::Screen::width());
    float rh = row_height();
    return Rect{0, 0, W, rh * (static_cast<float>(rows) + 0.5f)};
}

// Remains 0 until the first drawing, so until then the claim covers only half a row.
std::size_t shown_rows = 0;  // of the last drawn panel, for the input claim

}  // namespace

void AdInspector::install_input_layer() {
    using engine::InputClaim;
    using engine::InputLayer;
    using engine::InputLayers;
    using engine::InputState;
    InputLayers::set(
        InputLayer::inspector,
        // Open, it is the panel on top: Back closes it before it reaches the dialogs, an ad or the game.
        [](const InputState& in) {
            bool on = state().open && panel_rect(shown_rows).contains(in.pointer_position);
            // The first value claims the pointer only over the panel; the second is set wherever
            // the pointer is, as long as the panel is open.
            return InputClaim{on, state().open};
        },
        [](const InputState& taken) {
            // The toggle key wins when both keys arrive together; handling both could open the
            // panel and close it again at once.
            if (taken.inspector_key_down)
                state().open = !state().open;
            else if (taken.escape_down && state().open)
                state().open = false;
        });
}

void AdInspector::on_gui() {
    // A press held in the top-left corner, whichever layer has it, opens or closes the panel once.
    State& s = state();
    const engine::InputState& in = engine::InputLayers::whole();
    const bool held = in.pointer_held;
    const engine::Vec2 at = in.pointer_position;
    if (!held && !s.open) {  // the common frame: nothing pressed, nothing shown
        s.pressing = s.fired = false;
        return;
    }
    const double t = engine::Time::run_time();
    const bool in_corner = held && at.x <= corner_side() && at.y <= corner_side();
    // Releasing or leaving the corner starts the count afresh. A press dragged into the corner is
    // timed from its arrival there.
    if (!in_corner) {
        s.pressing = s.fired = false;
    } else if (!s.pressing) {
        s.pressing = true;
        s.pressed_at = t;
    } else if (!s.fired && t - s.pressed_at + 1e-6 >= long_press) {
        // Stays set until the press ends or leaves the corner, so holding on for three seconds
        // does not toggle again.
        s.fired = true;
        s.open = !s.open;
    }
    if (!s.open) return;

    auto text = lines();
    // Stored before drawing, so the next input claim covers the rectangle drawn here.
    shown_rows = text.size();
    const Rect panel = panel_rect(shown_rows);
    const float rh = row_height(), pad = rh * 0.4f;
    // Two half-transparent boxes: the game shows through a little, the text stays legible over it.
    engine::Gui::box(panel);
    engine::Gui::box(panel);
    for (std::size_t i = 0; i < text.size(); ++i)
        engine::Gui::label({pad, rh * 0.25f + rh * static_cast<float>(i), panel.w - 2 * pad, rh}, text[i]);
    // The button reads this layer's share of the input, since presses on the open panel are
    // claimed by it.
    const auto& mine = engine::InputLayers::of(engine::InputLayer::inspector);
    if (engine::Gui::button({panel.w - rh * 3.6f, rh * 0.15f, rh * 3.4f, rh * 1.1f}, "Close", mine))
        s.open = false;
}

}  // namespace QiroSDKOnlyAdmob
