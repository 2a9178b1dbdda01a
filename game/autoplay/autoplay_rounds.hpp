// SPDX-License-Identifier: MIT
// The bot for many rounds in one process (--autoplay --rounds N): plays a round as C_Autoplay does, presses
// Replay on the finish panel, reseeds the shared random generator with a seed made from the run's seed and
// the round number, and plays again, N times. It prints the usual summary line after each round (with round=
// and cpu_ms= added) and, at the end, one closing line per level played with the mean, spread and histogram
// of the results and the CPU time a round took, ad layer included.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_source.hpp"
#include "game/autoplay/autoplay.hpp"

class C_AutoplayRounds : public engine::InputSource {
  public:
    // `_seed`: the run's seed (round 1 plays with it); `_print` takes each round's line.
    C_AutoplayRounds(double _delay, std::optional<int32_t> _level, uint64_t _rounds, uint64_t _seed,
                     std::function<void(const std::string&)> _print);

    void before_frame(uint64_t frame, double t, engine::InputState& state) override;
    bool finished() const override { return m_finished; }

    // The closing line(s), one a level: "rounds=200 level=2 mean=10.4 sd=1.1 min=8 max=12
    // histogram=8:3,9:20,... cpu_ms_per_round=1.2".
    std::string f_Closing() const;

    // The seed of round `_round` (from 1); round 1 keeps the run's own seed.
    static uint64_t f_SeedFor(uint64_t _seed, uint64_t _round);

    // A replay that does not bring a new round within this much game time ends the run.
    static constexpr double m_replayGiveUp = 30;
    // The last one made, for the run's closing summary.
    static inline C_AutoplayRounds* m_current = nullptr;

    ~C_AutoplayRounds() override;

  private:
    enum class Phase { playing, tapReplay, releaseReplay, waitRound, done };
    struct Round {
        int32_t level, result;
        double cpu_ms;
    };

    void f_EndRound(uint64_t _frame, double _t);
    void f_Stop(const std::string& _why);
    static double f_CpuMs();
    static double f_WallMs();

    double m_delay;
    std::optional<int32_t> m_level;
    uint64_t m_rounds;
    uint64_t m_seed;
    std::function<void(const std::string&)> m_print;
    std::unique_ptr<C_Autoplay> m_bot;
    Phase m_phase = Phase::playing;
    bool m_finished = false;
    std::vector<Round> m_done;
    uint64_t m_roundFrame = 1;  // first frame of the round being played
    double m_roundCpu = 0, m_roundWall = 0, m_waitFrom = 0;
    bool m_pressTaken = false;  // an ad took the release of the last Replay press
    engine::Vec2 m_pointer{};
};
