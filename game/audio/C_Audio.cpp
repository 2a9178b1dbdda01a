/*
 * Holds the sound state in static members, so callers need no C_Audio object. f_Init finds the
 * source, fills the clips and reads the setting; until then f_PlaySound plays nothing. Reading or
 * changing the setting also updates the music through C_AudioMusic, which looks at m_soundOn here.
 */
#include "game/audio/C_Audio.hpp"

#include <stdexcept>
#include <string>

#include "engine/app/prefs.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "game/audio/C_AudioMusic.hpp"

void C_Audio::f_Init() {
    auto* scene = engine::Scene::current();
    engine::SceneObject* obj = scene ? scene->find("au_sound") : nullptr;
    if (!obj) throw std::runtime_error("C_Audio: the scene has no object named \"au_sound\"");
    au_sound = obj->get_component<engine::AudioSource>();
    if (!au_sound) throw std::runtime_error("C_Audio: '" + obj->path() + "' has no AudioSource");
    for (size_t i = 0; i < mmp_clip.size(); ++i) mmp_clip[i] = engine::Resources::clip(m_clipPaths[i]);
    f_ReadSoundSetting();
}

void C_Audio::f_ReadSoundSetting() {
    m_soundOn = engine::Prefs::get_int(m_keySound, 1) != 0;
    C_AudioMusic::f_ApplySoundSetting();
}

void C_Audio::f_SetSoundOn(bool _on) {
    // Set before f_ApplySoundSetting, which reads m_soundOn to choose the music's volume.
    m_soundOn = _on;
    engine::Prefs::set_int(m_keySound, _on ? 1 : 0);
    C_AudioMusic::f_ApplySoundSetting();
}

void C_Audio::f_PlaySound(int32_t _index) {
    if (!m_soundOn) return;
    if (_index < 0 || _index >= m_clipCount) {
        engine::Log::warning("C_Audio: no sound " + std::to_string(_index));
        return;
    }
    if (!au_sound) {
        engine::Log::warning("C_Audio: sound " + std::to_string(_index) +
                             " played before the sounds were set up");
        return;
    }
    // A missing clip was reported when it failed to load.
    if (engine::AudioClip* clip = mmp_clip[static_cast<size_t>(_index)]) au_sound->play_one_shot(clip);
}

void C_Audio::f_PlayScroll() {
    const float now = engine::Time::time();
    // After a play at 2.0 s, calls up to about 2.34 s do nothing and the next one after that
    // plays. The time is taken even when sound is off.
    if (now > m_timePeriod + m_scrollPeriod) {
        m_timePeriod = now;
        f_PlaySound(1);
    }
}
