// SPDX-License-Identifier: MIT
// The finish panel: the round's result beside the best result ever reached, kept under the prefs key "res".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"

class C_Finish : public engine::Component {
  public:
    static constexpr const char* m_keyResult = "res";
    // Each level's own best beside "res" (which stays the best over all levels): "res_0" ... "res_5". A store
    // without them reads 0.
    static std::string f_KeyLevelBest(int32_t _level) {
        return std::string(m_keyResult) + "_" + std::to_string(_level);
    }
    static int32_t f_LevelBest(int32_t _level);

    engine::Curve mac_show;                       // background scale over time since the growth began
    engine::SceneObject* mh_objFinish = nullptr;  // active exactly while the panel is shown
    engine::Transform* mh_transFinish_bg = nullptr;
    std::vector<engine::SpriteRenderer*> mm_spRenBest;  // units, tens, hundreds
    std::vector<engine::SpriteRenderer*> mm_spRenCur;   // units, tens, hundreds
    std::vector<engine::Sprite*> mm_numbers;            // element d: the digit d
    static inline int32_t m_countMobsEnd = 0;           // mobs that finished their paths this round
    static inline int32_t m_bestShown = 0;              // the best result the panel last drew
    static inline bool m_bestSaved = true;              // whether the store took it
    static inline bool m_levelBestSaved = true;         // whether the store took the level's best
    static inline bool m_newBest = false;               // the last round raised "res" or its level's best
    static inline uint32_t m_bestsChanged = 0;  // counts the rounds that wrote a best, for the menu to redraw
    engine::SceneObject* mh_newBest =
        nullptr;  // the "new best" sign on the panel, shown when a round raised one

    C_Finish() { wants_frame = false; }

    void f_FinishShow();
    void f_FinishHide();

    // Draws `_result` on three renderers (units, tens, hundreds) with leading zeros left empty. Values
    // outside 0 ... 999 are drawn as the nearest of the two ends.
    void f_SetNumber(std::vector<engine::SpriteRenderer*>& _mmNumbersSpRen, int32_t _result);

  private:
    int32_t f_GetResult();
    engine::Routine FinishShow();
    engine::Routine NewBest();
    void f_RaiseLevelBest();
    // Moves the digits shown in a row so that they stand centred where the scene put the row.
    void f_CentreRow(const std::vector<engine::SpriteRenderer*>& _row, std::vector<float>& _home);

    std::vector<float> m_homeCur, m_homeBest;  // the digits' x in the scene
};
