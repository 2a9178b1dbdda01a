// SPDX-License-Identifier: MIT
// An end gate: shows one mob kind's icon, holds a path from every start point of its level, and pulses a
// highlight while a mob of its kind is selected.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/play/CE_Path.hpp"

class C_PointEnd : public engine::Component {
  public:
    // The pulse swings the highlight's alpha between these at 1.0 per second, starting from m_alphaStart.
    static constexpr float m_alphaStart = 0.34f;
    static constexpr float m_alphaHigh = 1.0f;
    static constexpr float m_alphaLow = 0.55f;

    engine::SpriteRenderer* mh_spRen = nullptr;         // the icon
    engine::SpriteRenderer* mh_spRenOpacity = nullptr;  // the highlight; only its alpha is changed
    std::vector<CE_Path> mm_path;                       // element k: the path from start point k
    int32_t m_indexPos = 0;
    int32_t m_idMob = 0;      // mob id of the icon shown
    int32_t m_isOpacity = 0;  // 0 off, 1 brightening, -1 dimming

    C_PointEnd() { wants_frame = false; }

    // The icon and id of mob `_idMob`; a running pulse keeps its highlight sprite.
    void f_SetIcon(int32_t _idMob);
    // (Re)starts the pulse from alpha 0.34, brightening.
    void f_OpacityStart();
    // Stops the pulse and hides the highlight.
    void f_OpacityStop();

    // A gate hidden with its level (the round left while a mob was selected) must not come back glowing.
    void on_disable() override;

  private:
    engine::Routine OpacityStart();
};
