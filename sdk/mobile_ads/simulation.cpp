#include "sdk/mobile_ads/simulation.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/app_pause.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/spelling.hpp"
#include "engine/core/threads.hpp"
#include "engine/files/files.hpp"
#include "engine/scene_io/json_text.hpp"

namespace sdk::mobile_ads {

namespace {

struct Job {
    uint64_t seq;
    std::string unit;
    uint64_t nth;  // how many loads of this unit came before
    double now;
    std::function<void(const LoadAnswer&)> answer;
};

struct Done {
    double due;
    std::function<void()> call;
};

struct Network {
    std::mutex mutex;
    std::condition_variable work_cv, settled_cv;

    // Configuration.
    std::map<std::string, UnitBehaviour, std::less<>> units;
    std::optional<UnitBehaviour> any;
    std::map<std::string, uint64_t, std::less<>> loads;  // per unit, for the scripted answers
    bool auto_viewer = false;
    int wanted_workers = 2;
    int jitter_us = 0;

    // Requests and the workers that answer them.
    std::deque<Job> jobs;
    std::vector<std::thread> workers;
    bool stopping = false;
    uint64_t next_seq = 0;               // sequence number of the next request
    uint64_t next_post = 0;              // the next answer to hand to the frame loop
    std::atomic<uint64_t> in_flight{0};  // next_seq - next_post, for settle() without the lock when idle
    std::map<uint64_t, Done> done;       // answered, waiting for their turn

    // The context it belongs to: the workers hand their answers to its run clock. That queue is made first,
    // so that it is destroyed after ~Network has joined them (a worker answering late wrote into a freed
    // queue).
    engine::Context& owner = engine::Context::current();
    Network() { engine::RunClock::pending(); }
    ~Network() { stop(); }

    void stop() {
        std::vector<std::thread> ws;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            ws.swap(workers);
        }
        work_cv.notify_all();
        for (auto& w : ws) w.join();
        std::lock_guard lock(mutex);
        stopping = false;
    }

    void ensure_workers() {  // under the lock
        while (static_cast<int>(workers.size()) < wanted_workers)
            workers.emplace_back([this, id = workers.size()] {
                engine::Context::UseOnThisThread use(owner);
                run(id);
            });
    }

    void run(std::size_t id) {
        std::minstd_rand jitter_rng(static_cast<unsigned>(id) * 7919u + 1u);
        std::unique_lock lock(mutex);
        for (;;) {
            work_cv.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (stopping && jobs.empty()) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            UnitBehaviour b = lookup(job.unit);
            int jitter = jitter_us;
            lock.unlock();

            // The network exchange.
            if (jitter > 0) std::this_thread::sleep_for(std::chrono::microseconds(jitter_rng() % jitter));
            Done d = exchange(job, b);

            lock.lock();
            hand_on(job.seq, std::move(d));
        }
    }

    static Done exchange(Job& job, const UnitBehaviour& b) {
        LoadAnswer a = Simulation::answer(b, job.nth);
        return Done{job.now + a.latency, [answer = std::move(job.answer), a] { answer(a); }};
    }

    void hand_on(uint64_t seq, Done d) {  // under the lock
        done.emplace(seq, std::move(d));
        // Answers reach the frame loop in the order of their requests, whichever worker finished first.
        for (auto it = done.find(next_post); it != done.end(); it = done.find(next_post)) {
            engine::RunClock::post_at(it->second.due, std::move(it->second.call));
            done.erase(it);
            ++next_post;
            in_flight.store(next_seq - next_post, std::memory_order_release);
        }
        settled_cv.notify_all();
    }

    UnitBehaviour lookup(std::string_view unit) const {  // under the lock
        if (unit.empty()) {
            // A real network rejects a request without a unit, whatever else it would answer.
            UnitBehaviour b = any.value_or(UnitBehaviour{});
            b.answers.clear();
            b.fail = "Invalid Request";
            return b;
        }
        if (auto it = units.find(unit); it != units.end()) return it->second;
        if (any) return *any;
        return {};
    }
};

Network& net() {
    return engine::Context::current().get<Network>();
}

// Every key a file may give; any other is refused with the nearest of these.
constexpr std::array<std::string_view, 2> top_keys = {"units", "java"};
constexpr std::array<std::string_view, 2> java_keys = {"ready_after", "retry_after"};
constexpr std::array<std::string_view, 10> unit_keys = {"fill",       "fail",   "latency",   "answers",
                                                        "rewarded",   "click",  "show_time", "duration",
                                                        "skip_after", "refresh"};

void refuse_unknown_keys(const nlohmann::json& object, std::span<const std::string_view> known,
                         const std::string& where) {
    for (auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string near = engine::nearest_word(key, known);
        throw std::runtime_error((where.empty() ? "" : where + ".") + key + ": unknown key" +
                                 (near.empty() ? "" : "; did you mean " + near + "?"));
    }
}

UnitBehaviour parse_unit(const nlohmann::json& j, const std::string& where) {
    if (!j.is_object()) throw std::runtime_error(where + ": expected an object");
    refuse_unknown_keys(j, unit_keys, where);
    UnitBehaviour b;
    bool fill_or_fail = false;
    for (auto& item : j.items()) {
        const std::string& key = item.key();
        const nlohmann::json& v = item.value();
        auto bad = [&](const char* want) {
            return std::runtime_error(where + "." + key + ": expected " + want);
        };
        if (key == "fill") {
            if (!v.is_boolean()) throw bad("a boolean");
            b.fill = v.get<bool>();
            fill_or_fail = true;
        } else if (key == "fail") {
            if (v.is_null()) continue;
            // An empty text would be a failure nobody can tell apart, as an empty answer would.
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) throw bad("a failure text");
            b.fail = v.get<std::string>();
            fill_or_fail = true;
        } else if (key == "answers") {
            if (!v.is_array() || v.empty()) throw bad("a list of answers (\"fill\" or a failure text)");
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string() || v[i].get_ref<const std::string&>().empty())
                    throw std::runtime_error(where + ".answers[" + std::to_string(i) +
                                             "]: expected \"fill\" or a failure text");
                b.answers.push_back(v[i].get<std::string>());
            }
        } else if (key == "latency" || key == "show_time" || key == "duration" || key == "skip_after" ||
                   key == "refresh") {
            if (!v.is_number() || !(v.get<double>() >= 0)) throw bad("a number of seconds, 0 or more");
            double& field = key == "latency"     ? b.latency
                            : key == "show_time" ? b.show_time
                            : key == "duration"  ? b.duration
                            : key == "refresh"   ? b.refresh
                                                 : b.skip_after;
            field = v.get<double>();
        } else if (key == "rewarded") {
            if (!v.is_string() || (v != "complete" && v != "close")) throw bad("\"complete\" or \"close\"");
            b.rewarded_complete = v == "complete";
        } else if (key == "click") {
            if (!v.is_boolean()) throw bad("a boolean");
            b.click = v.get<bool>();
        }
    }
    if (fill_or_fail && !b.answers.empty())
        throw std::runtime_error(where +
                                 ".answers: give either \"answers\" or \"fill\" / \"fail\", not both");
    return b;
}

}  // namespace

void Simulation::load_file(const std::filesystem::path& file) {
    const nlohmann::json doc = read_file(file);
    try {
        configure(doc);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

nlohmann::json Simulation::read_file(const std::filesystem::path& file) {
    const std::string name = engine::printable(file.string());
    std::string why;
    std::optional<std::string> text = engine::Files::read(file, &why);
    if (!text)
        throw std::runtime_error(
            name + ": " +
            (why.find(engine::too_large) != std::string::npos ? engine::too_large : "cannot be read"));
    engine::scene_io::JsonTextError e;
    std::optional<nlohmann::json> doc = engine::scene_io::parse_json_text(*text, e);
    if (doc) return std::move(*doc);
    // Where the text goes wrong helps more than that it does; a number the parser cannot hold, and a key
    // given twice, are told by their key.
    const std::string at = e.key_path.empty() ? std::string("a value") : e.key_path;
    if (e.line == 0) throw std::runtime_error(name + ": " + at + ": " + e.reason);
    if (e.reason.find("number overflow") != std::string::npos)
        throw std::runtime_error(name + ": " + at + ": number too large");
    throw std::runtime_error(name + ": not valid JSON (at line " + std::to_string(e.line) + ", column " +
                             std::to_string(e.column) + ": " + e.reason + ")");
}

void Simulation::configure(const nlohmann::json& doc) {
    try {
        configure_checked(doc);
    } catch (const std::runtime_error& e) {
        // Keys come from the file: no raw control bytes on the terminal, nothing secret.
        throw std::runtime_error(engine::printable(engine::Secrets::redact(e.what())));
    }
}

void Simulation::configure_checked(const nlohmann::json& doc) {
    if (!doc.is_object()) throw std::runtime_error("the document is not an object");
    refuse_unknown_keys(doc, top_keys, "");
    // The values under "java" are the multi-network SDK's to read; their names are known here.
    if (auto it = doc.find("java"); it != doc.end() && it->is_object())
        refuse_unknown_keys(*it, java_keys, "java");
    std::map<std::string, UnitBehaviour, std::less<>> units;
    std::optional<UnitBehaviour> any;
    if (auto it = doc.find("units"); it != doc.end()) {
        if (!it->is_object()) throw std::runtime_error("units: expected an object");
        for (auto& [id, j] : it->items()) {
            if (id.empty())
                throw std::runtime_error(
                    "units.\"\": an empty ad unit identifier always fails with \"Invalid Request\"");
            UnitBehaviour b = parse_unit(j, "units." + id);
            if (id == "*")
                any = b;
            else
                units[id] = b;
        }
    }
    Network& n = net();
    std::lock_guard lock(n.mutex);
    n.units = std::move(units);
    n.any = any;
    n.loads.clear();
}

void Simulation::reset() {
    settle();
    Network& n = net();
    std::lock_guard lock(n.mutex);
    n.units.clear();
    n.any.reset();
    n.loads.clear();
    n.auto_viewer = false;
    n.jitter_us = 0;
}

LoadAnswer Simulation::answer(const UnitBehaviour& b, uint64_t nth) {
    LoadAnswer a;
    a.latency = b.latency;
    if (!b.answers.empty()) {
        const std::string& said = b.answers[std::min<uint64_t>(nth, b.answers.size() - 1)];
        if (said == "fill")
            a.filled = true;
        else
            a.error = said;
    } else if (b.fail) {
        a.error = *b.fail;
    } else if (!b.fill) {
        a.error = "No Fill";
    } else {
        a.filled = true;
    }
    return a;
}

UnitBehaviour Simulation::behaviour(const std::string& unit) {
    Network& n = net();
    std::lock_guard lock(n.mutex);
    return n.lookup(unit);
}

void Simulation::set_auto_viewer(bool on) {
    std::lock_guard lock(net().mutex);
    net().auto_viewer = on;
}
bool Simulation::auto_viewer() {
    std::lock_guard lock(net().mutex);
    return net().auto_viewer;
}

void Simulation::set_workers(int n) {
    net().stop();
    std::lock_guard lock(net().mutex);
    net().wanted_workers = n < 1 ? 1 : n;
}

void Simulation::set_worker_jitter_us(int max_us) {
    std::lock_guard lock(net().mutex);
    net().jitter_us = max_us < 0 ? 0 : max_us;
}

void Simulation::request(const std::string& unit, double now, std::function<void(const LoadAnswer&)> answer) {
    Network& n = net();
    if constexpr (!engine::threads_available) {
        // One thread: the answer is made at once; it still reaches the game after its latency.
        std::lock_guard lock(n.mutex);
        uint64_t nth = n.loads[unit]++;
        Job job{n.next_seq++, unit, nth, now, std::move(answer)};
        n.hand_on(job.seq, Network::exchange(job, n.lookup(unit)));
        return;
    }
    {
        std::lock_guard lock(n.mutex);
        n.ensure_workers();
        // The place in a unit's answer sequence is taken in request order, not in the order workers run.
        uint64_t nth = n.loads[unit]++;
        n.jobs.push_back({n.next_seq++, unit, nth, now, std::move(answer)});
        n.in_flight.store(n.next_seq - n.next_post, std::memory_order_release);
    }
    n.work_cv.notify_one();
}

void Simulation::settle() {
    Network& n = net();
    // Called every frame: with nothing in flight it takes no lock.
    if (n.in_flight.load(std::memory_order_acquire) == 0) return;
    std::unique_lock lock(n.mutex);
    n.settled_cv.wait(lock, [&] { return n.next_post == n.next_seq; });
}

uint64_t Simulation::requests_made() {
    std::lock_guard lock(net().mutex);
    return net().next_seq;
}

void Simulation::shutdown() {
    settle();
    net().stop();
}

}  // namespace sdk::mobile_ads
