// SPDX-License-Identifier: MIT
// Starts the music 0.55 s after the scene and fades it in over about a second, once per run.
#pragma once
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

class C_AudioMusic : public engine::Component {
  public:
    static constexpr float m_startDelay = 0.55f;

    static inline engine::AudioSource* au_music = nullptr;

    C_AudioMusic() { wants_frame = false; }
    ~C_AudioMusic() override;
    void on_create() override;

    void StartMusic();
    // Sets the music's volume from the fade and the sound setting: silent while sound is off.
    static void f_ApplySoundSetting();
    // The fade-in's volume, whatever the sound setting lets through.
    static inline float m_level = 0;
    engine::Routine SM();

  private:
    engine::AudioSource* m_source = nullptr;  // this object's source, for clearing au_music when it goes
};
