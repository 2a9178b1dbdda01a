// SPDX-License-Identifier: MIT
// The table of sound clips, played one-shot on the sound-effect source of the object "au_sound".
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"

class C_Audio : public engine::Component {
  public:
    static constexpr int32_t m_clipCount = 14;
    // Resource paths by index: 0 button, 1 level button, 2 mob selected, 3 miss, 4 and 5 unused,
    // 6 + id the dispatch sound of mob id 0 ... 7.
    static constexpr std::array<std::string_view, m_clipCount> m_clipPaths{
        "Audio/0_but",     "Audio/1_goGame", "Audio/2_sel", "Audio/3_miss", "Audio/4_mobFin",
        "Audio/5_finShow", "Audio/a_0",      "Audio/a_1",   "Audio/a_2",    "Audio/a_3",
        "Audio/a_4",       "Audio/a_5",      "Audio/a_6",   "Audio/a_7"};
    // f_PlayScroll plays at most once per this many seconds.
    static constexpr float m_scrollPeriod = 0.34f;

    static inline engine::AudioSource* au_sound = nullptr;
    static inline float m_timePeriod = 0;
    static inline std::array<engine::AudioClip*, m_clipCount> mmp_clip{};
    // The player's sound setting, kept in the prefs under this key (1 on, 0 off; without it, on). Off plays
    // no effect and holds the music silent; it is read before the first sound of the run.
    static constexpr const char* m_keySound = "sound";
    static inline bool m_soundOn = true;

    // Finds "au_sound" (throws when it or its AudioSource is missing) and loads the 14 clips.
    static void f_Init();
    // Plays clip `_index` once over whatever the source plays. An index outside the table, or a call
    // before f_Init, is logged as a warning and plays nothing.
    static void f_PlaySound(int32_t _index);
    static void f_PlayScroll();
    // Reads the sound setting from the prefs (a missing key is on).
    static void f_ReadSoundSetting();
    // Turns sound on or off for the rest of the run and keeps the choice in the prefs.
    static void f_SetSoundOn(bool _on);

    C_Audio() { wants_frame = false; }
};
