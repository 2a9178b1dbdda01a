// SPDX-License-Identifier: MIT
// A bot that plays a round as a person would: taps the level button on the menu, presses a waiting mob,
// and after a reaction delay releases over the gate that shows its icon. It reads the game's state and
// feeds the pointer through screen positions, like a finger on the glass.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/input/input_source.hpp"

class C_Mob;
class C_PointEnd;
class C_Finish;
class C_Finger;
namespace engine {
class SceneObject;
}

class C_Autoplay : public engine::InputSource {
  public:
    // `_delay`: seconds between noticing something and acting on it. `_level`: the level button to tap
    // first; without one the bot plays whatever round is shown (or taps level 0 from the menu).
    // `_inRound`: the round is already on its way to the screen (a replay): no menu to tap.
    C_Autoplay(double _delay, std::optional<int32_t> _level, bool _inRound = false);

    void before_frame(uint64_t frame, double t, engine::InputState& state) override;
    bool finished() const override { return m_finished; }

    // Seconds the bot keeps going after the finish panel has opened, so its whole growth is in the run.
    static constexpr double m_afterFinish = 1.5;
    // A round that has not closed after this much game time (a scene the bot cannot play) ends the run.
    static constexpr double m_giveUp = 600;
    // Without the level button on the menu for this long there is nothing to play.
    static constexpr double m_noButton = 5;
    // The level the last bot made was asked to play, for the summary line.
    static inline int32_t m_summaryLevel = 0;
    // Style: false hurries walking mobs from the start; true plays as a first-time player, who taps a walking
    // mob when the finger shows it and hurries on its own once the game counts the move as learned.
    static inline bool m_followHints = false;

    int32_t level() const { return m_level; }

    // Where a person would drag now: from a waiting mob to the gate that takes it, in screen pixels; false
    // when no mob waits for a gate.
    bool f_NextDrag(engine::Vec2& _from, engine::Vec2& _to) const;
    // Whether the finish panel is open (the panel is found once).
    bool f_PanelOpen();

    // A press and a release at `_at` (screen pixels) in this frame's input.
    static void f_Press(engine::InputState& _state, engine::Vec2 _at);
    static void f_Release(engine::InputState& _state, engine::Vec2 _at);
    // `_world` in screen pixels; false without a camera.
    static bool f_ToScreen(engine::Vec3 _world, engine::Vec2& _screen);

  private:
    enum class Phase { menu, pressLevel, round, done };

    C_Mob* f_PickMob() const;
    C_Mob* f_PickWalking() const;
    C_PointEnd* f_GateFor(const C_Mob& _mob) const;
    C_Mob* f_HintedMob();  // the walking mob the finger's tap hint shows, while it shows one

    double m_delay;
    int32_t m_level;
    std::string m_buttonName;                 // "goLev_<level>"
    engine::SceneObject* m_button = nullptr;  // found once
    Phase m_phase = Phase::menu;
    double m_actAt = 0;        // game time of the next action
    bool m_holding = false;    // the pointer is down on a mob
    bool m_tapping = false;    // a tap on a walking mob goes up in this frame
    C_Mob* m_mob = nullptr;    // the mob being carried
    double m_finishedAt = -1;  // game time at which the finish panel was first seen
    bool m_finished = false;
    engine::Vec2 m_pointer{};
    engine::Vec2 m_dragFrom{};
    C_Finish* m_finish = nullptr;  // found once
    C_Finger* m_finger = nullptr;  // found once
    double m_pressAt = 0;
    double m_startedAt = -1;  // game time of the bot's first frame; its time limits count from there
};

// One line of key=value pairs: "level=3 result=12 best=15 frames=2100 wall_ms=30".
std::string autoplay_summary_line(int32_t _level, uint64_t _frames, double _wallMs);
