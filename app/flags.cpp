#include "app/flags.hpp"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/game_info.hpp"
#include "engine/app/resources.hpp"
#include "sdk/java/jvm.hpp"

namespace mobgates {

using engine::RunOptions;

namespace {

constexpr const char* help_footer = R"(
A headless run lasts --seconds of run time or --frames frames, or until the app quits; without
them an --autoplay run ends when the bot is done (1.5 s after the finish panel opens) or after
the --screenshot frame, whichever is later, and any other run stops after 600 s.
Without a display, the window falls back to a headless --autoplay round. Run time is game time
until a full-screen ad pauses the app: game time then stands still while run time (script
times, --seconds, --at) goes on.

Input script (--input): one event a line, '#' starts a comment. An event fires in the first
frame whose run time at its start is at least T (seconds).
  T down TARGET       the pointer goes down          T up TARGET     the pointer goes up
  T move TARGET       the pointer moves              T tap TARGET    down in that frame, up in the next
  T key back          the Back key (Escape)
  T answer quit N     the next quit dialog answers N
  T answer popup N    the next pop-up answers N
  T quit              the app is asked to end
  T ad close          the full-screen ad on screen is closed (even before its close button shows)
  T app pause         the app goes to the background (no frame runs) until T app resume; the
                      script's clock counts the time away
  T ads OPERATION [KEY [VALUE]]   a call of the ad facade, its answers to the trace (kind ads):
      InterstitialShow, RewardShow [KEY [VALUE]], RewardShowIgnore [KEY [VALUE]] (no interval),
      QSupport.InterstitialShow, QSupport.RewardShow ..., QSupport.RewardShowIgnore ... (gated by
      the ads-off switch), BannerShow, BannerHide, DisableAds, EnableAds,
      RewardAddLoadingStatus, RewardRemoveLoadingStatus
TARGET is X,Y in screen pixels (origin top-left), @NAME (the first object active in the
hierarchy with that name), @TAG:NAME (the same, with that tag too) or @A/B/C (an object by its
path from the root); an object target is its world position projected to the screen. Double
quotes keep blanks and '#' inside a target: "@Main Camera".

Trace (--trace): JSON Lines; every line has frame (from 1), t (game time at the start of that
frame), run_t (run time, once it differs from t) and kind. Kinds: log (level, text), active (object, active), scale (object, scale),
sound (source, clip, oneshot), volume (source, volume), prefs (key, value), url (address),
analytics (name, params), java (op, class, method, args), sprite (object, sprite),
color (object, color [r, g, b, a]), enabled (object, component, enabled),
ad (op, format, unit, ...), ads (op, and the answer), pause (paused, reason), quit. What happens while the scene loads, before the first frame,
carries frame 1 and t 0.

Exit codes: 0 ok; 1 --check-scene findings, a screenshot or trace that could not be written, or a fault
during the run; 2 usage error, bad input script, a scene that cannot be loaded, or Java libraries that do not
load under --java jvm.)";

std::filesystem::path default_data_dir() {
    const std::string& folder = game_info().folder;
    // A relative XDG_DATA_HOME is to be ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / folder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / folder;
    // Without HOME, the account's home folder, as ~ means to a shell; a folder named after the current one
    // would keep a best that the next run from elsewhere does not find.
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
        return std::filesystem::path(account->pw_dir) / ".local" / "share" / folder;
    return std::filesystem::current_path() / ("." + folder);
}

// Value checks with plain messages; no description, so that --help shows only the form ("--seconds S").
// A number is written in decimals (1, 0.25, 1e-3): the library would also read 0x10 as 16, while whole
// numbers such as --frames take decimal digits only.
CLI::Validator number_check(bool zero_ok) {
    return CLI::Validator(
        [zero_ok](std::string& s) -> std::string {
            static const std::regex decimal(R"((\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
            double v = 0;
            if (!std::regex_match(s, decimal) || !CLI::detail::lexical_cast(s, v) || !std::isfinite(v) ||
                (!zero_ok && v == 0))
                return std::string("expected a number ") + (zero_ok ? ">= 0" : "> 0") + " in decimals, got " +
                       s;
            return {};
        },
        "");
}
const CLI::Validator non_negative = number_check(true);
const CLI::Validator positive = number_check(false);
// Unsigned conversions take "-3" as a huge number, and one past the largest wraps round.
const CLI::Validator whole_number(
    [](std::string& s) -> std::string {
        uint64_t v = 0;
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
            return "expected a whole number >= 0, got " + s;
        if (std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc())
            return "expected a whole number up to 18446744073709551615, got " + s;
        return {};
    },
    "");

// What one run can get through: a billion frames take an hour or more even with nothing on screen.
constexpr uint64_t max_run_frames = 1'000'000'000;
// Below this a frame advances game time by less than its rounding; above it a frame would skip whole
// animations (a window frame is at most 0.1 s).
constexpr double min_dt = 1e-6;
constexpr double max_dt = 1.0;
// Rounds of one run: 100,000 rounds are about 240 million frames, a few minutes of CPU.
constexpr uint64_t max_rounds = 100'000;
// The bot's reaction time: longer than a 34-s round and no mob would ever be sent.
constexpr double max_autoplay_delay = 60.0;
// The largest screen a frame is drawn on: a side of 8192 is 256 MB of pixels already.
constexpr int max_screen_side = 8192;

// Checks the values against each other once all are read.
std::string run_limits(const RunOptions& o) {
    auto text = [](double v) {
        std::ostringstream ss;
        ss << v;
        return ss.str();
    };
    if (o.frames && *o.frames > max_run_frames)
        return "--frames: at most " + std::to_string(max_run_frames) + ", got " + std::to_string(*o.frames);
    if (o.dt < min_dt) return "--dt: expected at least " + text(min_dt) + " seconds, got " + text(o.dt);
    if (o.dt > max_dt) return "--dt: at most " + text(max_dt) + " second, got " + text(o.dt);
    if (o.rounds > max_rounds)
        return "--rounds: at most " + std::to_string(max_rounds) + ", got " + std::to_string(o.rounds);
    if (o.autoplay_delay > max_autoplay_delay)
        return "--autoplay-delay: at most " + text(max_autoplay_delay) + " seconds, got " +
               text(o.autoplay_delay);
    for (auto [flag, value] :
         {std::pair{"--seconds", o.seconds.value_or(0)}, std::pair{"--at", o.screenshot_at}})
        if (value / o.dt > static_cast<double>(max_run_frames))
            return std::string(flag) + ": " + text(value) + " s at --dt " + text(o.dt) + " is more than " +
                   std::to_string(max_run_frames) + " frames";
    return {};
}
CLI::Validator quiet(CLI::Validator v) {
    v.description("");
    return v;
}

// Edits (insert, delete, change, swap of neighbours) that turn a into b.
size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The flag a mistyped one most likely meant ("levle" -> "level"), or empty when none is close.
std::string closest_flag(const CLI::App& app, std::string word) {
    word.erase(0, word.find_first_not_of('-'));
    word = word.substr(0, word.find('='));
    if (word.empty()) return {};
    std::string best;
    size_t best_distance = word.size() <= 4 ? 2 : 3;  // one edit in a short word, two in a longer one
    for (const CLI::Option* opt : app.get_options()) {
        for (const std::string& name : opt->get_lnames()) {
            size_t dist = edit_distance(word, name);
            // A unique start of a longer name ("head" for "headless") counts as close.
            if (word.size() >= 3 && name.compare(0, word.size(), word) == 0) dist = std::min<size_t>(dist, 1);
            if (dist < best_distance && dist < name.size()) {
                best_distance = dist;
                best = "--" + name;
            }
        }
    }
    return best;
}

constexpr const char* dev_verbs[] = {"play", "test", "build", "bench", "package", "fuzz", "web"};

// What to say about arguments the command does not take.
std::string unexpected_message(const CLI::App& app, const std::vector<std::string>& extra) {
    const std::string& first = extra.front();
    if (first.size() > 1 && first[0] == '-') {
        std::string hint = closest_flag(app, first);
        return "unknown flag " + first.substr(0, first.find('=')) +
               (hint.empty() ? "" : "; did you mean " + hint + "?");
    }
    // Habits from the source folder's ./dev script.
    for (const char* verb : dev_verbs)
        if (first == verb)
            return "'" + first +
                   "' is a ./dev command, not an argument of mobgates: in the source folder run " + "./dev " +
                   first + (first == "play" ? " [mobgates flags]" : "") + ", or run mobgates with flags only";
    std::string hint = closest_flag(app, first);
    for (const char* verb : dev_verbs)
        if (hint.empty() && first.size() >= 3 && edit_distance(first, verb) == 1)
            hint = std::string("./dev ") + verb + ", in the source folder";
    return "unexpected argument '" + first + "'; mobgates takes flags only" +
           (hint.empty() ? "" : " (did you mean " + hint + "?)");
}

}  // namespace

int usage_error(const std::string& message) {
    std::cerr << "mobgates: " << message << "\nRun 'mobgates --help' to see the flags.\n";
    return 2;
}

int read_flags(int argc, char** argv, Flags& p) {
    RunOptions& o = p.options;
    CLI::App app{"mobgates: a casual puzzle game. Without --headless it opens a window.", "mobgates"};
    app.footer(help_footer);
    app.set_version_flag("--version", std::string("mobgates ") + MOBGATES_VERSION,
                         "Print the version and exit");
    app.get_formatter()->column_width(34);

    app.add_flag("--headless", o.headless, "No window; fixed time step");
    app.add_option("--seconds", o.seconds,
                   "How long a run lasts (headless or in the window), in seconds of run time")
        ->check(non_negative);
    app.add_option("--frames", o.frames, "How long a run lasts (headless or in the window), in frames")
        ->check(whole_number);
    auto* dt = app.add_option(
                      "--dt", o.dt,
                      "Frame time in seconds (default 1/60); given, a window's frames count as that long too")
                   ->check(positive);
    app.add_option("--seed", o.seed, "Seed of the shared random generator")->check(whole_number);
    app.add_option("--scene", o.scene, "The scene to load (default ASSETS/scenes/main.json)");
    app.add_option("--size", p.size, "Screen size in pixels (default 720x1280)");
    app.add_option("--input", o.input, "Input script (see below)")->check(quiet(CLI::ExistingFile));
    app.add_option("--trace", o.trace, "Trace (see below) to FILE, or - for standard output");
    app.add_option(
        "--data-dir", o.data_dir,
        "The prefs and the analytics log (default $XDG_DATA_HOME/mobgates or ~/.local/share/mobgates)");
    app.add_option("--assets", p.assets,
                   "The assets folder, or a zip archive of it (default: beside the executable or the current "
                   "folder)")
        ->check(quiet(CLI::ExistingPath));
    app.add_flag("--autoplay", o.autoplay, "A bot plays a round as a person would");
    auto* rounds =
        app.add_option("--rounds", o.rounds,
                       "With --autoplay: rounds to play in one run, Replay between them (default 1)")
            ->check(whole_number);
    app.add_option("--autoplay-delay", o.autoplay_delay, "The bot's reaction time in seconds (default 0.6)")
        ->check(non_negative);
    const CLI::Validator bot_style(
        [](std::string& s) -> std::string {
            if (s != "hurry" && s != "hints") return "expected hurry or hints, got " + s;
            return {};
        },
        "");
    app.add_option_function<std::string>(
           "--autoplay-style", [&o](const std::string& s) { o.autoplay_hints = s == "hints"; },
           "With --autoplay: hurry (taps walking mobs from the start, the default) or hints (a first-time "
           "player: hurries only once the finger has shown the tap)")
        ->check(bot_style);
    // The menu has the buttons goLev_0 ... goLev_5; any other level has no button to press.
    const CLI::Validator menu_level(
        [](std::string& s) -> std::string {
            if (s.size() != 1 || s[0] < '0' || s[0] > '5') return "expected a level 0 ... 5, got " + s;
            return {};
        },
        "");
    app.add_option("--level", o.level,
                   "Start level K (0 ... 5) from the menu: the bot with --autoplay, else the game as its "
                   "button would")
        ->check(menu_level);
    app.add_option("--ads-sim", o.ads_sim, "What the simulated ad network answers (JSON)")
        ->check(quiet(CLI::ExistingFile));
    app.add_option("--ads-report", o.ads_report,
                   "Write the ad layer's figures of the run as JSON to FILE at its end (with --autoplay also "
                   "a summary on standard output)");
    app.add_option("--java", p.java,
                   "The Java side of the ad layers: model (built in, the default) or jvm (the Java "
                   "libraries in an embedded JVM)")
        ->check(quiet(CLI::IsMember({"model", "jvm"})));
    app.add_option("--check-scene", p.check_file,
                   "Load a scene (FILE, or the --scene one) without running it and report what is wrong with "
                   "its data")
        ->expected(0, 1);
    app.add_option("--log", p.log_level,
                   "Lowest level of log line shown on standard error: info, warning, error or none (default "
                   "error); the trace gets every line")
        ->check(quiet(CLI::IsMember({"info", "warning", "error", "none"})));
    app.add_option("--screenshot", o.screenshot, "Write the frame drawn at run time --at as PNG");
    auto* at =
        app.add_option("--at", o.screenshot_at, "Run time in seconds of the --screenshot frame (default 0)")
            ->check(non_negative);

    app.add_option(
           "--renderer", o.renderer,
           "The window's renderer: auto (the GPU if there is a real one, else software), gpu, software")
        ->check(quiet(CLI::IsMember({"auto", "gpu", "software"})));

    // The form --help shows, and a missing value's message names.
    static constexpr std::pair<std::string_view, const char*> forms[] = {
        {"--seconds", "S"},
        {"--frames", "N"},
        {"--dt", "SECONDS"},
        {"--seed", "N"},
        {"--scene", "FILE"},
        {"--size", "WxH"},
        {"--input", "FILE"},
        {"--trace", "FILE|-"},
        {"--data-dir", "DIR"},
        {"--assets", "DIR"},
        {"--autoplay-delay", "S"},
        {"--autoplay-style", "hurry|hints"},
        {"--level", "K"},
        {"--rounds", "N"},
        {"--ads-sim", "FILE"},
        {"--ads-report", "FILE"},
        {"--java", "model|jvm"},
        {"--check-scene", "[FILE]"},
        {"--log", "LEVEL"},
        {"--screenshot", "FILE"},
        {"--at", "S"},
        {"--renderer", "auto|gpu|software"},
    };
    for (auto [flag, form] : forms) app.get_option(std::string(flag))->type_name(form);

    // Unknown arguments are collected rather than refused, so the message can name the first one and guess.
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << app.version() << '\n';
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        // The library says "--level: 1 required K missing".
        std::string what = e.what(), flag = what.substr(0, what.find(':'));
        for (auto [known, form] : forms)
            if (flag == known) return usage_error(flag + " needs a value: " + flag + " " + form);
        return usage_error(what);
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());
    }
    if (!app.remaining().empty()) return usage_error(unexpected_message(app, app.remaining()));
    // An empty file or folder (a variable that was not set) would read as the flag not given: the data
    // folder would then be the player's own.
    for (const char* flag :
         {"--data-dir", "--trace", "--scene", "--screenshot", "--ads-sim", "--ads-report"}) {
        const CLI::Option* opt = app.get_option(flag);
        if (opt->count() > 0 && opt->as<std::string>().empty()) {
            for (auto [known, form] : forms)
                if (known == flag)
                    return usage_error(std::string(flag) + " needs a value: " + flag + " " + form);
        }
    }
    p.check = app.count("--check-scene") > 0;
    p.screenshot_at_given = at->count() > 0;
    o.dt_given = dt->count() > 0;
    if (p.screenshot_at_given && o.screenshot.empty()) return usage_error("--at needs --screenshot FILE");
    if (rounds->count() > 0 && !o.autoplay) return usage_error("--rounds needs --autoplay");
    if (o.rounds == 0) return usage_error("--rounds: expected at least 1 round");

    if (std::string limit = run_limits(o); !limit.empty()) return usage_error(limit);

    // WxH, each 1 to 5 decimal digits (read by hand: compiling a regular expression cost a headless start
    // a few per cent of its time).
    int w = 0, h = 0;
    auto side = [](std::string_view s, int& out) {
        if (s.empty() || s.size() > 5) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        out = std::stoi(std::string(s));
        return true;
    };
    const std::string_view size = p.size;
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos || !side(size.substr(0, x), w) || !side(size.substr(x + 1), h) ||
        w <= 0 || h <= 0)
        return usage_error("--size: expected WxH in pixels, each side at least 1, like 720x1280, got \"" +
                           p.size + "\"");
    if (w > max_screen_side || h > max_screen_side)
        return usage_error("--size: at most " + std::to_string(max_screen_side) + " pixels a side, got \"" +
                           p.size + "\"");
    o.width = w;
    o.height = h;
    if (p.java == "jvm" && !sdk::java::jvm::available())
        return usage_error("--java jvm: this build has no JVM backend (no JDK was found when it was built)");
    return -1;
}

void resolve_defaults(Flags& p, const char* argv0) {
    RunOptions& o = p.options;
    o.assets_dir = p.assets.empty()
                       ? engine::Resources::find_default_root(argv0 ? argv0 : "mobgates", game_info().folder)
                       : p.assets;
    if (o.scene.empty()) o.scene = o.assets_dir / "scenes" / "main.json";
    if (p.check && !p.check_file.empty())
        o.check_scene = p.check_file;
    else if (p.check)
        o.check_scene = std::filesystem::path();
    if (o.data_dir.empty()) o.data_dir = default_data_dir();
}

}  // namespace mobgates
