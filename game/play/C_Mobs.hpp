// SPDX-License-Identifier: MIT
// The mob pool: registers every mob by id, runs a round in waves for 34 s of game time, lights the gates
// of the selected mob, and opens the finish panel once the last wave has left.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/sprite.hpp"

class C_Mob;
class C_Finish;
class C_Finger;

class C_Mobs : public engine::Component {
  public:
    static constexpr float m_roundTime = 34;  // seconds of game time in which waves are laid out

    C_Finish* mc_finish = nullptr;
    C_Finger* mc_finder = nullptr;
    static inline std::vector<C_Mob*> mm_mobs;                  // at the index of the mob id
    static inline std::vector<engine::Sprite*> mm_mobsOpacity;  // "Mobs/<id>/v_s"
    static inline int32_t m_isPull = 0;                         // mobs of the wave that have not left
    static inline double m_timeEnd = 0;  // game time at which the running round lays out its last wave

    C_Mobs() { wants_frame = false; }
    ~C_Mobs() override;

    // Finds the mobs by the tag "m". A mob without C_Mob, a name that is not its id in 0 ... N-1, or an id
    // given twice is a fault of the scene data and throws at that object.
    static void f_Init();
    void f_Show();
    void f_Hide();
    static void f_MobEnd();
    void OnMobSelectOK(int32_t _idMob);
    void OnMobSelectNONE();
    // The selected level is on the screen: a round runs or its finish panel is open.
    static bool f_isRoundShown();
    // Mobs sent to their gates in this round: those that arrived and those still walking there.
    static int32_t f_CountSent();

  private:
    engine::Routine MobsPull();
    void f_GenerationMobsInScena();
    void f_isFinishShow();
    void f_Unsubscribe();

    static inline std::vector<int32_t> m_list;  // the wave's draw list, kept to reuse its storage
};
