/*
 * Keeps the run's stop flags, game values, language and address opener in one AppState taken from
 * the current Context. The setters fill it and the getters read it back, so environment() sees a
 * prefix only after set_game has stored one. The language is worked out from the environment on
 * the first request unless it was set before. open_url checks the scheme, encodes the address,
 * traces it and only then calls the opener.
 */
#include "engine/app/app.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"

namespace engine {
namespace {

struct AppState {
    bool quit = false;
    bool faulted = false;
    GameInfo game;
    SystemLanguage language = SystemLanguage::Unknown;
    bool language_set = false;
    std::function<bool(const std::string&)> opener;
};
AppState& state() {
    return Context::current().get<AppState>();
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7f can be.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

SystemLanguage language_from_environment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first non-empty variable decides, even when its language is not in the table:
        // LC_ALL=ja with LANG=fr gives Unknown, not French.
        if (v && *v) return parse_language(v);
    }
    return SystemLanguage::Unknown;
}

}  // namespace

SystemLanguage parse_language(std::string_view code) {
    // "fr_FR.UTF-8", "de-AT", "ru", "Spanish": the language part before any region, encoding or modifier.
    std::size_t end = code.find_first_of("_-.@");
    // "fr_FR.UTF-8" has its first separator at 2, leaving "fr"; without a separator end is npos
    // and substr keeps the whole code.
    std::string lang = lower(code.substr(0, end));
    struct Entry {
        const char* code;
        const char* name;
        SystemLanguage value;
    };
    static const Entry table[] = {{"en", "english", SystemLanguage::English},
                                  {"fr", "french", SystemLanguage::French},
                                  {"de", "german", SystemLanguage::German},
                                  {"es", "spanish", SystemLanguage::Spanish},
                                  {"ru", "russian", SystemLanguage::Russian}};
    for (const Entry& e : table)
        if (lang == e.code || lang == e.name) return e.value;
    // The C locale speaks English.
    if (lang == "c" || lang == "posix") return SystemLanguage::English;
    return SystemLanguage::Unknown;
}

void App::quit() {
    // Traced on the first request only, so repeated calls leave one quit record.
    if (!state().quit) Trace::quit();
    state().quit = true;
}

bool App::quit_requested() {
    return state().quit;
}

void App::stop_on_fault() {
    state().faulted = true;
    quit();
}

bool App::faulted() {
    return state().faulted;
}

namespace {
// Blanks and characters outside the URL set are percent-encoded (a developer name with blanks goes into a
// store query as it is); control characters make the whole address suspect, and it is refused.
std::optional<std::string> encode_address(std::string_view address) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(address.size());
    for (unsigned char c : address) {
        if (c < ' ' || c == 0x7f) return std::nullopt;
        // strchr also matches the terminating zero, but a zero byte has already been refused
        // above. '%' counts as plain, so an address already encoded is not encoded twice.
        bool plain = c > ' ' && c < 0x7f && !std::strchr("\"<>\\^`{|}", c);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a blank, 0x20, becomes "%20". Bytes from
            // 0x80 up go one by one, so a two-byte UTF-8 letter becomes two escapes.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

bool App::open_url(std::string_view address) {
    std::size_t colon = address.find(':');
    // Without a colon the scheme is empty and matches nothing in the list; lowering the case lets
    // "HTTPS:" through as "https".
    std::string scheme = colon == std::string_view::npos ? std::string() : lower(address.substr(0, colon));
    static const char* const allowed[] = {"market", "https", "http", "itms-apps"};
    bool ok = std::find(std::begin(allowed), std::end(allowed), scheme) != std::end(allowed);
    std::optional<std::string> encoded = ok ? encode_address(address) : std::nullopt;
    if (!encoded) {
        Log::warning("Refused to open address '" + std::string(address) + "'" +
                     (ok ? ": it contains control characters" : ": scheme not allowed"));
        return false;
    }
    const std::string& a = *encoded;
    // Traced before the opener runs, so an address that then fails to open is still on record.
    Trace::url(a);
    AppState& s = state();
    if (!s.opener) return true;  // headless: the trace is the record
    if (!s.opener(a)) {
        Log::warning("Could not open address '" + a + "'");
        return false;
    }
    return true;
}

const GameInfo& App::game() {
    return state().game;
}

const std::string& App::identifier() {
    return state().game.identifier;
}

const char* App::environment(std::string_view name) {
    const std::string& prefix = state().game.variable_prefix;
    std::string variable = prefix.empty() ? std::string(name) : prefix + "_" + std::string(name);
    const char* v = std::getenv(variable.c_str());
    return v && *v ? v : nullptr;
}

SystemLanguage App::system_language() {
    AppState& s = state();
    // The flag, not the value, marks the language as known, so an Unknown result is kept too and
    // the environment is not read again.
    if (!s.language_set) {
        s.language = language_from_environment();
        s.language_set = true;
    }
    return s.language;
}

void App::set_game(GameInfo game) {
    state().game = std::move(game);
}
void App::set_identifier(std::string id) {
    state().game.identifier = std::move(id);
}
void App::set_system_language(SystemLanguage l) {
    state().language = l;
    state().language_set = true;
}
void App::set_url_opener(std::function<bool(const std::string&)> opener) {
    state().opener = std::move(opener);
}

void App::reset() {
    AppState& s = state();
    s.quit = false;
    s.faulted = false;
    s.game = GameInfo{};
    // Clearing the flag is enough: the old language is overwritten before system_language()
    // returns it again.
    s.language_set = false;
    s.opener = nullptr;
}

}  // namespace engine
