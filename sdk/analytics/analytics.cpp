#include "sdk/analytics/analytics.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/app/storage.hpp"
#include "engine/core/clock.hpp"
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
    std::vector<Event> events;

    void close_file() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};
State& state() {
    static State s;
    return s;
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

// One line, then fsync: an event that log_event returned from survives a crash of the app.
void append(State& s, const Event& e) {
    if (s.path.empty()) return;
    if (s.fd < 0) {
        s.fd = ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (s.fd < 0) {
            if (!s.reported)
                engine::Log::error("analytics: cannot open " + s.path.string() + ": " + std::strerror(errno));
            s.reported = true;
            return;
        }
    }
    nlohmann::ordered_json j;
    j["t"] = engine::Time::time_d();
    j["name"] = e.name;
    j["params"] = params_json(e.params);
    std::string line = engine::Secrets::redact(j.dump()) + "\n";
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(s.fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (!s.reported) engine::Log::error("analytics: cannot write " + s.path.string());
            s.reported = true;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::fsync(s.fd);
    engine::Storage::committed();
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
    append(s, e);
    s.events.push_back(std::move(e));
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
    std::vector<Event> out;
    std::ifstream in(file);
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

std::vector<Event> Analytics::recorded() {
    std::lock_guard lock(state().mutex);
    return state().events;
}

void Analytics::clear() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.events.clear();
    s.close_file();
    s.path.clear();
    s.reported = false;
}

}  // namespace sdk::analytics
