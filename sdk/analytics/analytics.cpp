#include "sdk/analytics/analytics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/storage.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"

namespace sdk::analytics {

const char* type_name(const ParamValue& v) {
    switch (v.index()) {
        case 0:
            return "string";
        case 1:
            return "int";
        case 2:
            return "long";
        default:
            return "double";
    }
}

namespace {

struct State {
    std::mutex mutex;  // events may come from any thread
    std::filesystem::path path;
    int fd = -1;
    bool reported = false;
    off_t run_start = 0;        // where this run's events begin in the file
    std::vector<Event> events;  // only those the file does not hold (no file, or a write that failed)
    int batch_depth = 0;
    std::string batch;  // lines of an open batch, written together when it closes

    void close_file() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};
State& state() {
    return engine::Context::current().get<State>();
}

nlohmann::ordered_json params_json(const std::vector<Parameter>& params) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& p : params) {
        nlohmann::ordered_json j;
        j["name"] = p.name;
        j["type"] = type_name(p.value);
        std::visit([&](const auto& v) { j["value"] = v; }, p.value);
        out.push_back(std::move(j));
    }
    return out;
}

// A log that ends in half a line (a write cut short by a full disk or a crash) is cut back to its last whole
// line, so that the next event starts a line of its own instead of being glued to the torn one.
void cut_torn_line(State& s) {
    struct stat st {};
    if (::fstat(s.fd, &st) != 0 || st.st_size == 0) return;
    off_t end = st.st_size;
    char last = 0;
    if (::pread(s.fd, &last, 1, end - 1) != 1 || last == '\n') return;
    char block[4096];
    off_t keep = 0;
    for (off_t at = end; at > 0 && keep == 0;) {
        const off_t from = at > static_cast<off_t>(sizeof block) ? at - static_cast<off_t>(sizeof block) : 0;
        ssize_t n = ::pread(s.fd, block, static_cast<size_t>(at - from), from);
        if (n <= 0) return;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (block[i] == '\n') {
                keep = from + i + 1;
                break;
            }
        at = from;
    }
    if (::ftruncate(s.fd, keep) == 0)
        engine::Log::warning("analytics: " + s.path.string() + " ended in half a line; cut " +
                             std::to_string(end - keep) + " bytes back to its last whole line");
}

bool open_file(State& s) {
    if (s.fd >= 0) return true;
    s.fd = ::open(s.path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (s.fd < 0) {
        if (!s.reported)
            engine::Log::error("analytics: cannot open " + s.path.string() + ": " + std::strerror(errno));
        s.reported = true;
        return false;
    }
    struct stat st {};
    // A pipe nobody reads fills up and then holds the game at its next event.
    if (::fstat(s.fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        if (!s.reported)
            engine::Log::error("analytics: cannot write " + s.path.string() + ": it is a pipe, not a file");
        s.reported = true;
        s.close_file();
        return false;
    }
    cut_torn_line(s);
    s.run_start = ::fstat(s.fd, &st) == 0 ? st.st_size : 0;
    return true;
}

// Whole lines, then fsync: an event that log_event returned from survives a crash of the app. A write cut
// short is taken back, so the file never ends in half a line.
bool write_lines(State& s, const std::string& lines) {
    struct stat st {};
    const off_t before = ::fstat(s.fd, &st) == 0 ? st.st_size : -1;
    const char* p = lines.data();
    std::size_t left = lines.size();
    auto failed = [&](int err) {
        if (before >= 0 && ::ftruncate(s.fd, before) != 0) {
        }
        if (!s.reported)
            engine::Log::error("analytics: cannot write " + s.path.string() + ": " + std::strerror(err));
        s.reported = true;
        return false;
    };
    while (left > 0) {
        ssize_t n = ::write(s.fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // A sync the disk failed may have lost what was written; a file that cannot be synced (a device) has
    // nothing to lose.
    if (::fsync(s.fd) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT)) return failed(errno);
    engine::Storage::committed();
    return true;
}

std::string line_of(const Event& e) {
    nlohmann::ordered_json j;
    j["t"] = engine::Time::time_d();
    j["name"] = e.name;
    j["params"] = params_json(e.params);
    return engine::Secrets::redact(j.dump()) + "\n";
}

void log(std::string_view name, std::vector<Parameter> params) {
    Event e{std::string(name), std::move(params)};
    if (engine::Trace::enabled()) {
        nlohmann::ordered_json f;
        f["name"] = e.name;
        f["params"] = params_json(e.params);
        engine::Trace::emit("analytics", f);
    }
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.path.empty() || !open_file(s)) {
        s.events.push_back(std::move(e));
        return;
    }
    if (s.batch_depth > 0) {
        s.batch += line_of(e);
        return;
    }
    if (!write_lines(s, line_of(e))) s.events.push_back(std::move(e));
}

std::vector<Event> parse_log(const std::string& text) {
    std::vector<Event> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("name") || !j["name"].is_string()) continue;
        Event e{j["name"].get<std::string>(), {}};
        bool ok = true;
        try {
            for (const auto& p : j.value("params", nlohmann::json::array())) {
                if (!p.is_object() || !p.contains("name") || !p.contains("type") || !p.contains("value")) {
                    ok = false;
                    break;
                }
                std::string n = p["name"].get<std::string>(), t = p["type"].get<std::string>();
                const auto& v = p["value"];
                if (t == "string" && v.is_string())
                    e.params.emplace_back(n, v.get<std::string>());
                else if (t == "int" && v.is_number_integer())
                    e.params.emplace_back(n, v.get<int32_t>());
                else if (t == "long" && v.is_number_integer())
                    e.params.emplace_back(n, v.get<int64_t>());
                else if (t == "double" && v.is_number())
                    e.params.emplace_back(n, v.get<double>());
                else
                    ok = false;
            }
        } catch (const nlohmann::json::exception&) {
            ok = false;  // a parameter of the wrong shape
        }
        if (ok) out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

void Analytics::log_event(std::string_view name) {
    log(name, {});
}
void Analytics::log_event(std::string_view name, std::string_view param, std::string_view value) {
    log(name, {Parameter(std::string(param), std::string(value))});
}
void Analytics::log_event(std::string_view name, std::string_view param, const char* value) {
    log(name, {Parameter(std::string(param), std::string(value))});
}
void Analytics::log_event(std::string_view name, std::string_view param, int32_t value) {
    log(name, {Parameter(std::string(param), value)});
}
void Analytics::log_event(std::string_view name, std::string_view param, int64_t value) {
    log(name, {Parameter(std::string(param), value)});
}
void Analytics::log_event(std::string_view name, std::string_view param, double value) {
    log(name, {Parameter(std::string(param), value)});
}
void Analytics::log_event(std::string_view name, const std::vector<Parameter>& params) {
    log(name, params);
}

void Analytics::set_log_file(const std::filesystem::path& file) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.close_file();
    s.path = file;
    s.reported = false;
}

const std::filesystem::path& Analytics::log_file() {
    return state().path;
}

std::vector<Event> Analytics::read_log(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return parse_log(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::vector<Event> Analytics::recorded() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<Event> out;
    if (s.fd >= 0) {
        // This run's part of the file, read back: what is on disk is not kept twice.
        std::string text;
        char block[4096];
        for (off_t at = s.run_start;;) {
            ssize_t n = ::pread(s.fd, block, sizeof block, at);
            if (n <= 0) break;
            text.append(block, static_cast<size_t>(n));
            at += n;
        }
        out = parse_log(text);
    }
    out.insert(out.end(), s.events.begin(), s.events.end());
    return out;
}

Analytics::Batch::Batch() {
    std::lock_guard lock(state().mutex);
    ++state().batch_depth;
}

Analytics::Batch::~Batch() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (--s.batch_depth > 0 || s.batch.empty()) return;
    std::string lines;
    lines.swap(s.batch);
    if (s.fd >= 0 && !write_lines(s, lines))
        for (Event& e : parse_log(lines)) s.events.push_back(std::move(e));
}

void Analytics::clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.events.clear();
    s.close_file();
    s.path.clear();
    s.reported = false;
    s.batch.clear();
    s.run_start = 0;
}

}  // namespace sdk::analytics
