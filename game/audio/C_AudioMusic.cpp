#include "game/audio/C_AudioMusic.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/clock.hpp"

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

void C_AudioMusic::StartMusic() {
    start_routine("SM", SM());
}

engine::Routine C_AudioMusic::SM() {
    float _delay = kDelayStart;
    au_music->play();
    // The end test widens _delay to double: 0.34f itself is still above the limit and takes one more step.
    while (static_cast<double>(_delay) > kDelayEnd) {
        _delay -= kDelayRate * engine::Time::delta();
        au_music->set_volume(1 - _delay / kDelayStart);
        co_await engine::next_frame();
    }
}
