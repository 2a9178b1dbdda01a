// SPDX-License-Identifier: MIT
// The tutorial finger: after 5.5 s without activity in a round it appears on a random waiting mob, glides
// to the gate with that mob's icon and fades away. Until the player has hurried a mob twice in this run, it
// also shows a tap on a walking mob once a moment passes without a press while one walks unhurried.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/sprite_renderer.hpp"

class C_Mob;

class C_Finger : public engine::Component {
  public:
    static constexpr float m_idleTime = 5.5f;   // seconds without activity before a hint
    static constexpr float m_speed = 1;         // units per second of the glide
    static constexpr float m_rest = 0.13f;      // seconds at the gate before fading
    static constexpr float m_hurryIdle = 1.0f;  // seconds without a press, a mob walking, before the tap hint
    static constexpr int32_t m_hurryLearned = 2;  // hurries after which the tap hint is no longer shown
    static constexpr float m_tapTime = 0.9f;      // seconds of the two dips of the tap hint

    engine::Curve mac_show;
    engine::Curve mac_moving;  // not read
    engine::Curve mac_hide;
    engine::SceneObject* mh_finderObj = nullptr;
    engine::Transform* mh_finderTrans = nullptr;
    engine::SpriteRenderer* mh_finderSpren = nullptr;  // only its alpha is changed
    static inline bool m_isFinderShow = false;
    static inline float m_timeClick = 0;
    static inline bool m_isHurryShow = false;   // a tap hint is in progress
    static inline float m_timeHurry = 0;        // seconds without a press while a mob walks unhurried
    static inline C_Mob* m_hurryMob = nullptr;  // the mob the tap hint shows, while it runs

    C_Finger() { wants_frame = false; }

    void f_Start();
    void f_Stop();
    void f_Click();

  private:
    engine::Routine FinderStart();
    engine::Routine FinderShow();
    engine::Routine FinderHurry(C_Mob* _mob);
    void f_HurryWatch();
    void f_HurryEnd();
    void f_DropHints();  // a hint under way goes, and the idle times start again
    static C_Mob* f_HurryCandidate();
    void f_SetAlpha(float _alpha);
    void f_StepAside();
    static bool f_AdUp();  // a full-screen ad covers the game

    std::vector<C_Mob*> m_waiting;  // scratch of the hint run, kept to reuse its storage
    uint64_t m_pausesSeen = 0;      // engine::AppPause::pauses() when last looked at
};
