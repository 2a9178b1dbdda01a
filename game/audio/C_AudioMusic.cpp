#include "game/audio/C_AudioMusic.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/clock.hpp"
#include "game/audio/C_Audio.hpp"

namespace {
// The fade runs _delay from kDelayStart down to kDelayEnd; the volume is 1 - _delay / kDelayStart.
constexpr float kDelayStart = 0.89f;
constexpr double kDelayEnd = 0.34;
constexpr float kDelayRate = 0.55f;  // per second
}  // namespace

C_AudioMusic::~C_AudioMusic() {
    if (m_source && au_music == m_source) au_music = nullptr;
}

void C_AudioMusic::on_create() {
    m_source = get_component<engine::AudioSource>();
    au_music = m_source;
    if (!au_music) throw std::runtime_error("C_AudioMusic on '" + object().path() + "' has no AudioSource");
    invoke("StartMusic", m_startDelay, [this] { StartMusic(); });
}

void C_AudioMusic::f_ApplySoundSetting() {
    if (au_music && au_music->is_playing()) au_music->set_volume(C_Audio::m_soundOn ? m_level : 0);
}

void C_AudioMusic::StartMusic() {
    start_routine("SM", SM());
}

engine::Routine C_AudioMusic::SM() {
    float _delay = kDelayStart;
    m_level = 0;
    // Sound off: the music starts silent (at the source's own volume of 0 in the scene, set again here).
    if (!C_Audio::m_soundOn) au_music->set_volume(0);
    au_music->play();
    // The end test widens _delay to double: 0.34f itself is still above the limit and takes one more step.
    while (static_cast<double>(_delay) > kDelayEnd) {
        _delay -= kDelayRate * engine::Time::delta();
        m_level = 1 - _delay / kDelayStart;
        f_ApplySoundSetting();
        co_await engine::next_frame();
    }
}
