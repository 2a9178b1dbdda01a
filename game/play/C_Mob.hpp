// SPDX-License-Identifier: MIT
// One mob: walks in below a start point, waits, is selected by a press and sent off by a release over the
// gate with its icon, then walks that gate's path leg by leg and leaves.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/play/CE_PathPoint.hpp"

class C_PointEnd;

class C_Mob : public engine::Component {
  public:
    // States of m_status.
    static constexpr uint32_t m_stIdle = 0;
    static constexpr uint32_t m_stWalkIn = 1;
    static constexpr uint32_t m_stWait = 2;
    static constexpr uint32_t m_stUp = 10;
    static constexpr uint32_t m_stLeft = 11;
    static constexpr uint32_t m_stDown = 12;
    static constexpr uint32_t m_stRight = 13;

    static constexpr float m_speedWalkIn = 0.89f;  // units per second, no bonus
    static constexpr float m_speedPath = 0.55f;    // units per second, times m_speedBonus
    static constexpr float m_bonus = 3.77f;        // m_speedBonus after a press during the walk
    static constexpr float m_posStartY = 1.08f;    // world y of the walk-in start, and where a mob is parked

    engine::Transform* mh_trans = nullptr;
    engine::BoxCollider* mh_boxCollider = nullptr;
    engine::SpriteRenderer* mh_spRenIcon = nullptr;
    std::vector<engine::Sprite*> mm_animeV;  // element 0 is also the icon on the gates
    std::vector<engine::Sprite*> mm_animeH;  // drawn facing left
    int32_t m_clipIndex = 0;
    float m_clipTime = 0;
    static inline C_Mob* mc_mobSel = nullptr;
    static inline int32_t m_hurryCount = 0;  // presses in this run that hurried a walking mob
    int32_t m_indexRoad = 0;
    std::vector<CE_PathPoint> mce_PathPoint;
    int32_t m_indexPosPath = 0;
    uint32_t m_status = 0;
    float m_posEndY = 0;
    float m_speedBonus = 1;
    int32_t m_idMob = 0;
    float m_test = 0.089f;  // frame period of the walking animation

    // Id from the object's name (a name that is not a decimal integer throws), then hidden.
    void f_Init();
    void f_Show(float _posStartX, float _posEndY, int32_t _indexRoad);
    void f_Hide();
    bool f_isWaitMoving() const;
    void f_ClickDownMob();
    // A gate without the path for this mob's start point throws before anything changes.
    void f_ClickUpPoint(C_PointEnd& _pointEnd);

    void on_frame() override;

  private:
    void f_SetForward();
    void f_AnimeClipNext_V();
    void f_AnimeClipNext_H();
    void f_AnimeClipNext(const std::vector<engine::Sprite*>& _anime);
    void f_AnimeDefoltNewForword(float _scaleX);
};
