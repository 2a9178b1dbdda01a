/*
 * Counts ad events while a run goes on and turns the counts into a JSON document and summary
 * lines. A hook before loading creates the report and sets an observer, which passes each ad
 * record to add(). After the run, finish() removes the observer, has to_json() build the document
 * and writes it if a file was named. The report, the file name and the autoplay switch live
 * together in one Run object of the current engine context.
 */
#include "ads/report/AdsReport.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "engine/app/app.hpp"
#include "engine/app/extensions.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"

namespace ads {

using sdk::mobile_ads::Format;

// Banner time is kept as closed gaps: a gap is added when a banner appears, and last_change_ marks
// the latest switch. With a start at 0, a banner shown at 2.5 and gone at 10, the total is 2.5 and
// a new gap runs from 10.
void AdsReport::add(const sdk::mobile_ads::AdRecord& r, std::size_t banners_on_screen) {
    if (r.format == Format::banner) {
        bool on = banners_on_screen > 0;
        if (on != banner_on_) {
            if (!banner_on_) without_banner_ += r.run_time - last_change_;
            banner_on_ = on;
            last_change_ = r.run_time;
        }
    }
    Key key{static_cast<int>(r.format), std::string(r.unit)};
    // Records with a layer go to plugin_ and stay out of the per-unit figures. Only units_ needs
    // order_, since a map forgets which unit was seen first.
    auto& list = r.layer ? plugin_ : units_;
    auto [it, fresh] = list.try_emplace(key);
    if (fresh && !r.layer) order_.push_back(key);
    Counts& c = it->second;
    // An operation without a branch below changes no count, but still creates the unit's entry and
    // enters the event ring.
    std::string_view op = r.op;
    if (op == "load")
        ++(r.joined ? c.joined : c.loads);
    else if (op == "loaded")
        ++c.fills;
    else if (op == "failed") {
        ++c.failures[std::string(r.error)];
        c.last_error = r.error;
    } else if (op == "show")
        ++c.shows;
    else if (op == "failed_to_show")
        ++c.refused;
    else if (op == "leaving")
        ++c.clicks;
    else if (op == "rewarded")
        ++c.rewards;
    Event e{r.run_time,           r.format,          std::string(op), std::string(r.unit),
            std::string(r.error), r.layer != nullptr};
    // The ring grows to 20 entries, then overwrites the oldest. The 21st event lands in slot 0 and
    // moves next_event_ to 1, which is now the oldest.
    if (events_.size() < kept_events)
        events_.push_back(std::move(e));
    else
        events_[next_event_] = std::move(e);
    next_event_ = (next_event_ + 1) % kept_events;
}

// Searches units_ only, so a unit seen just through the plugin gives nullptr. Map entries do not
// move: the pointer holds, with its figures still changing, until the report is destroyed.
const AdsReport::Counts* AdsReport::counts(Format f, const std::string& unit) const {
    auto it = units_.find(Key{static_cast<int>(f), unit});
    return it == units_.end() ? nullptr : &it->second;
}

std::vector<AdsReport::Event> AdsReport::last_events() const {
    // Until the ring is full nothing has been overwritten, so the vector is already oldest first.
    if (events_.size() < kept_events) return events_;
    std::vector<Event> out(events_.begin() + static_cast<std::ptrdiff_t>(next_event_), events_.end());
    out.insert(out.end(), events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(next_event_));
    return out;
}

double AdsReport::seconds_without_banner(double now) const {
    // Adds the gap still open at `now`; while a banner is on, the closed gaps are the whole total.
    return without_banner_ + (banner_on_ ? 0.0 : now - last_change_);
}

namespace {

const char* tier_name(std::size_t i) {
    return i == 0 ? "low" : i == 1 ? "medium" : "high";
}

nlohmann::ordered_json failures_json(const std::map<std::string, uint64_t>& f) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [text, n] : f) out[text] = n;
    return out;
}

}  // namespace

nlohmann::ordered_json AdsReport::to_json(double end_run_time, const TierUnits& tiers) const {
    nlohmann::ordered_json out;
    out["seconds"] = end_run_time - start_;
    for (Format f : {Format::banner, Format::interstitial, Format::rewarded}) {
        nlohmann::ordered_json units = nlohmann::ordered_json::array();
        // Highest tier first, as the waterfalls ask; then units the manager does not name.
        std::vector<Key> keys;
        // One unit may serve several tiers. Names are collected from index 2 down to 0, so the
        // first is the highest, which the sort below relies on.
        auto tiers_of = [&](const std::string& unit) {
            std::vector<std::string> names;
            if (f == Format::rewarded) {
                if (unit == tiers.rewarded) names.push_back("low");
                return names;
            }
            const auto& ids = f == Format::banner ? tiers.banner : tiers.interstitial;
            for (std::size_t i = ids.size(); i-- > 0;)
                if (ids[i] == unit) names.push_back(tier_name(i));
            return names;
        };
        for (const Key& k : order_)
            if (k.first == static_cast<int>(f)) keys.push_back(k);
        // Ranks are 0 high, 1 medium, 2 low and 3 for no tier; the stable sort keeps first-seen
        // order within a rank.
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            auto rank = [&](const Key& k) {
                auto n = tiers_of(k.second);
                return n.empty() ? 3 : n[0] == "high" ? 0 : n[0] == "medium" ? 1 : 2;
            };
            return rank(a) < rank(b);
        });
        for (const Key& k : keys) {
            const Counts& c = units_.at(k);
            nlohmann::ordered_json u;
            u["unit"] = k.second;
            u["tiers"] = tiers_of(k.second);
            u["loads"] = c.loads;
            u["joined"] = c.joined;
            u["fills"] = c.fills;
            // Joined asks are left out of the divisor: 4 loads, 3 joined and 1 fill give 0.25.
            // Without loads the rate is null, not 0.
            u["fill_rate"] = c.loads ? nlohmann::ordered_json(static_cast<double>(c.fills) / c.loads)
                                     : nlohmann::ordered_json(nullptr);
            u["failures"] = failures_json(c.failures);
            u["shows"] = c.shows;
            u["refused_shows"] = c.refused;
            u["clicks"] = c.clicks;
            if (f == Format::rewarded) u["rewards"] = c.rewards;
            units.push_back(std::move(u));
        }
        nlohmann::ordered_json format;
        format["units"] = std::move(units);
        if (f == Format::banner) format["seconds_without_banner"] = seconds_without_banner(end_run_time);
        out[sdk::mobile_ads::to_string(f)] = std::move(format);
    }
    nlohmann::ordered_json plugin = nlohmann::ordered_json::array();
    for (const auto& [k, c] : plugin_)
        plugin.push_back({{"format", sdk::mobile_ads::to_string(static_cast<Format>(k.first))},
                          {"unit", k.second},
                          {"shows", c.shows},
                          {"clicks", c.clicks},
                          {"rewards", c.rewards}});
    out["plugin"] = std::move(plugin);
    return out;
}

// Adds up the units of each format and works the rate out again from the sums: 1 fill of 4 loads
// and 2 of 2 give 0.5, not the mean of the two rates.
std::vector<std::string> AdsReport::summary(const nlohmann::ordered_json& report) {
    std::vector<std::string> lines;
    for (const char* f : {"banner", "interstitial", "rewarded"}) {
        uint64_t loads = 0, fills = 0, shows = 0, clicks = 0, rewards = 0;
        std::map<std::string, uint64_t> failures;
        for (const auto& u : report[f]["units"]) {
            loads += u["loads"].get<uint64_t>();
            fills += u["fills"].get<uint64_t>();
            shows += u["shows"].get<uint64_t>();
            clicks += u["clicks"].get<uint64_t>();
            if (u.contains("rewards")) rewards += u["rewards"].get<uint64_t>();
            for (const auto& [text, n] : u["failures"].items()) failures[text] += n.get<uint64_t>();
        }
        std::ostringstream line;
        line << "ads " << f << " loads=" << loads << " fills=" << fills << " fill_rate=";
        if (loads)
            line << static_cast<double>(fills) / static_cast<double>(loads);
        else
            line << "none";
        line << " failures=\"";
        bool first = true;
        for (const auto& [text, n] : failures) {
            line << (first ? "" : ",") << text << ":" << n;
            first = false;
        }
        line << "\" shows=" << shows << " clicks=" << clicks;
        if (std::string_view(f) == "rewarded") line << " rewards=" << rewards;
        if (std::string_view(f) == "banner")
            line << " seconds_without_banner=" << report[f]["seconds_without_banner"].get<double>();
        lines.push_back(line.str());
    }
    return lines;
}

namespace {

struct Run {
    std::filesystem::path file;
    bool autoplay = false;
    std::unique_ptr<AdsReport> report;
};
Run& run() {
    return engine::Context::current().get<Run>();
}

TierUnits tier_units() {
    TierUnits t;
    auto* m = QiroSDKOnlyAdmob::QiroSDKOnlyAdmob::getInstance();
    // Without a manager or its platform the identifiers stay empty, and the report is still made.
    if (!m || !m->mc_admobPlatform) return t;
    for (int32_t i = 0; i < 3; ++i) {
        t.banner[static_cast<std::size_t>(i)] = m->mc_admobPlatform->GetAdmobBannerID(i);
        t.interstitial[static_cast<std::size_t>(i)] = m->mc_admobPlatform->GetAdmobInterID(i);
    }
    t.rewarded = m->mc_admobPlatform->GetAdmobRewardID();
    return t;
}

void finish() {
    Run& r = run();
    // Nothing is left to do when no report was begun or it has already been ended.
    if (!r.report) return;
    sdk::mobile_ads::MobileAds::set_observer({});
    // Without a file the figures are dropped, and no summary is printed even with autoplay.
    if (r.file.empty()) {
        r.report.reset();
        return;
    }
    auto doc = r.report->to_json(engine::Time::run_time(), tier_units());
    r.report.reset();
    std::ofstream out(r.file, std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << "\n";
    // Buffered output may fail only when it is flushed, so the stream is tested after this.
    out.flush();
    if (!out) {
        std::cerr << "mobgates: " << r.file.string()
                  << ": cannot write the ads report: " << std::strerror(errno ? errno : EIO) << "\n";
        engine::App::stop_on_fault();
    }
    if (r.autoplay)
        for (const auto& line : AdsReport::summary(doc)) std::cout << line << "\n";
}

}  // namespace

void begin_run_report() {
    run().report = std::make_unique<AdsReport>(engine::Time::run_time());
    // The observer looks the report up at each call instead of holding a pointer, so replacing or
    // dropping the report leaves nothing dangling.
    sdk::mobile_ads::MobileAds::set_observer([](const sdk::mobile_ads::AdRecord& a) {
        if (run().report) run().report->add(a, sdk::mobile_ads::Screen::banners_on_screen());
    });
}

// Discards the figures without writing them, unlike finish().
void end_run_report() {
    sdk::mobile_ads::MobileAds::set_observer({});
    run().report.reset();
}

void install_ads_report(engine::Extensions& ext) {
    ext.before_load.push_back([](const engine::RunSetup& s) -> std::string {
        Run& r = run();
        // Clears what an earlier run in the same context may have left, even if the folder check
        // below then fails.
        r.report.reset();
        sdk::mobile_ads::MobileAds::set_observer({});
        r.file = s.options.ads_report;
        r.autoplay = s.options.autoplay;
        // A folder that is not there is known now, not after the run.
        auto dir = r.file.parent_path();
        // With an error code, is_directory answers false instead of throwing. A bare file name has
        // no parent folder and skips the check.
        std::error_code ec;
        if (!r.file.empty() && !dir.empty() && !std::filesystem::is_directory(dir, ec))
            return "--ads-report: " + dir.string() + ": no such folder";
        // Begun even without a file, because run_report() offers the figures during the run.
        begin_run_report();
        return {};
    });
    ext.after_run.push_back(finish);
}

const AdsReport* run_report() {
    // Null outside a run; the pointer dies with the report, so ask again rather than keep it.
    return run().report.get();
}

}  // namespace ads
