/*
 * Chains single-round bots into one run. before_frame passes the input to m_bot until it is
 * finished, then f_EndRound records and prints the result and seeds the next round, and the phases
 * tap Replay, release it and wait for the finish panel to close. Only then is a fresh bot made,
 * since the old one keeps its finished state. Time spent behind a pausing ad does not count
 * towards the limit on waiting for Replay. f_Closing summarises the rounds recorded in m_done.
 */
#include "game/autoplay/autoplay_rounds.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/app_pause.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "game/play/C_Finish.hpp"

// Asking for 0 rounds still plays one. The clocks start here, so the first round is also charged
// for what happens before its first frame.
C_AutoplayRounds::C_AutoplayRounds(double _delay, std::optional<int32_t> _level, uint64_t _rounds,
                                   uint64_t _seed, std::function<void(const std::string&)> _print)
    : m_delay(_delay),
      m_level(_level),
      m_rounds(std::max<uint64_t>(1, _rounds)),
      m_seed(_seed),
      m_print(std::move(_print)),
      m_bot(std::make_unique<C_Autoplay>(_delay, _level)) {
    m_current = this;
    m_roundCpu = f_CpuMs();
    m_roundWall = f_WallMs();
}

C_AutoplayRounds::~C_AutoplayRounds() {
    // An older object destroyed after a newer one was made must not clear the newer one's pointer.
    if (m_current == this) m_current = nullptr;
}

uint64_t C_AutoplayRounds::f_SeedFor(uint64_t _seed, uint64_t _round) {
    if (_round <= 1) return _seed;
    // splitmix64 of the pair: neighbouring rounds get unrelated seeds.
    uint64_t z = _seed + _round * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Counts the CPU time of the whole process across its threads: 2 s and 500,000,000 ns give 2500.
double C_AutoplayRounds::f_CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double C_AutoplayRounds::f_WallMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void C_AutoplayRounds::f_Stop(const std::string& _why) {
    engine::Log::error("autoplay: " + _why + " after round " + std::to_string(m_done.size()));
    m_finished = true;
    m_phase = Phase::done;
}

// The clocks are read first and restarted last, so printing is charged to no round; the wait for
// Replay goes to the next one.
void C_AutoplayRounds::f_EndRound(uint64_t _frame, double _t) {
    const double cpu = f_CpuMs() - m_roundCpu;
    const double wall = f_WallMs() - m_roundWall;
    const int32_t level = m_bot->level();
    m_done.push_back({level, C_Finish::m_countMobsEnd, cpu});
    char extra[96];
    std::snprintf(extra, sizeof extra, " round=%zu cpu_ms=%.2f", m_done.size(), cpu);
    m_print(autoplay_summary_line(level, _frame - m_roundFrame, wall) + extra);
    if (m_done.size() >= m_rounds) {
        m_finished = true;
        m_phase = Phase::done;
        return;
    }
    // m_done already holds the round just ended, so after round 1 this takes the seed of round 2.
    // It is set before Replay is tapped, ahead of the next round's own draws.
    engine::Random::seed(f_SeedFor(m_seed, m_done.size() + 1));
    m_phase = Phase::tapReplay;
    m_waitFrom = _t;
    m_roundFrame = _frame;
    m_roundCpu = f_CpuMs();
    m_roundWall = f_WallMs();
}

void C_AutoplayRounds::before_frame(uint64_t frame, double t, engine::InputState& state) {
    switch (m_phase) {
        case Phase::playing:
            m_bot->before_frame(frame, t, state);
            if (m_bot->finished()) {
                // The bot lets go of the pointer before it says it is done, so this frame is free for Replay.
                f_EndRound(frame, t);
            }
            return;
        case Phase::tapReplay: {
            // A full-screen ad over the panel takes every tap: Replay waits until it is closed.
            if (engine::AppPause::paused()) {
                // Moving the start forward keeps ad time out of the 30 seconds.
                m_waitFrom = t;
                return;
            }
            engine::Scene* scene = engine::Scene::current();
            engine::SceneObject* button = scene ? scene->find("goRePlay") : nullptr;
            if (!button || !C_Autoplay::f_ToScreen(button->transform().position(), m_pointer)) {
                if (t - m_waitFrom > m_replayGiveUp) f_Stop("no Replay button on the finish panel");
                return;
            }
            C_Autoplay::f_Press(state, m_pointer);
            m_phase = Phase::releaseReplay;
            return;
        }
        case Phase::releaseReplay:
            // An ad that came up between the press and the release takes the release: the press is made
            // again once it is gone. (The interstitial the game itself shows for Replay comes after it.)
            m_pressTaken = engine::AppPause::paused();
            // The release is sent even while paused, so that the pointer does not stay held.
            C_Autoplay::f_Release(state, m_pointer);
            m_phase = Phase::waitRound;
            m_waitFrom = t;
            return;
        case Phase::waitRound: {
            // The panel closes when the fader has covered the screen; the next round starts behind it.
            if (!m_bot->f_PanelOpen()) {
                // The new bot starts in its round phase and is given this same frame, so the round
                // does not lose one to the change.
                m_bot = std::make_unique<C_Autoplay>(m_delay, m_bot->level(), true);
                m_phase = Phase::playing;
                m_bot->before_frame(frame, t, state);
            } else if (engine::AppPause::paused()) {
                m_waitFrom = t;
            } else if (m_pressTaken) {
                m_phase = Phase::tapReplay;
            } else if (t - m_waitFrom > m_replayGiveUp) {
                f_Stop("Replay did not start a new round");
            }
            return;
        }
        case Phase::done:
            return;
    }
}

std::string C_AutoplayRounds::f_Closing() const {
    // An ordered map puts the lines in ascending level order. The pointers into m_done hold
    // because nothing is added to it here.
    std::map<int32_t, std::vector<const Round*>> by_level;
    for (const Round& r : m_done) by_level[r.level].push_back(&r);
    std::string out;
    for (const auto& [level, rounds] : by_level) {
        double sum = 0, cpu = 0;
        // front() exists, because a level enters the map only together with a round.
        int32_t lo = rounds.front()->result, hi = lo;
        std::map<int32_t, int> histogram;
        for (const Round* r : rounds) {
            sum += r->result;
            cpu += r->cpu_ms;
            lo = std::min(lo, r->result);
            hi = std::max(hi, r->result);
            ++histogram[r->result];
        }
        const double n = static_cast<double>(rounds.size());
        const double mean = sum / n;
        double var = 0;
        for (const Round* r : rounds) var += (r->result - mean) * (r->result - mean);
        // The sample deviation divides by n-1: results 8, 10 and 12 give var 8 and sd 2. A single
        // round would divide by zero and reports 0 instead.
        const double sd = rounds.size() > 1 ? std::sqrt(var / (n - 1)) : 0;
        // The histogram has no fixed length, so it grows in a string between the two fixed
        // buffers; results 8, 10 and 10 give 8:1,10:2.
        std::string bars;
        for (const auto& [result, count] : histogram)
            bars += (bars.empty() ? "" : ",") + std::to_string(result) + ":" + std::to_string(count);
        char line[160];
        std::snprintf(line, sizeof line,
                      "rounds=%zu level=%d mean=%.2f sd=%.2f min=%d max=%d histogram=", rounds.size(), level,
                      mean, sd, lo, hi);
        char tail[64];
        std::snprintf(tail, sizeof tail, " cpu_ms_per_round=%.3f", cpu / n);
        if (!out.empty()) out += "\n";
        out += line + bars + tail;
    }
    if (out.empty()) out = "rounds=0";
    return out;
}
