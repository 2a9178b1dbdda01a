// SPDX-License-Identifier: MIT
// Short signs at the gates: a flash over a gate that refused the selected mob, and a burst with its sound
// where a mob reached its gate. Each sign is a scene object of its own that is shown for a moment; a few of
// each kind are kept so that signs close together in time do not cut each other short.
#pragma once
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"

class C_PointEnd;

class C_GateFx : public engine::Component {
  public:
    static constexpr float m_flashOn = 0.12f;  // the flash blinks on, off and on again
    static constexpr float m_flashOff = 0.08f;
    static constexpr float m_burstTime = 0.4f;   // how long an arrival's burst shows
    static constexpr int32_t m_soundArrive = 4;  // "Audio/4_mobFin"

    std::vector<engine::SceneObject*> mmh_flash;
    std::vector<engine::SceneObject*> mmh_burst;

    static inline C_GateFx* mc_this = nullptr;

    ~C_GateFx() override;
    void on_create() override;
    void on_frame() override;

    // Both do nothing without a C_GateFx in the scene.
    static void f_Miss(const C_PointEnd& _gate);
    static void f_Arrive(engine::Vec3 _at);

  private:
    struct Sign {
        engine::SceneObject* obj = nullptr;
        double since = -1;  // game time it was shown, or -1 while free
    };
    void f_Place(std::vector<Sign>& _slots, engine::Vec3 _at);
    void f_HideAll();

    std::vector<Sign> m_flash, m_burst;
};
