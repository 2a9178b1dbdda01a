/*
 * Passes each source's calls to the backend set for the current context. With no backend, playing
 * state, volume and traces still change, but nothing is heard. The backend is not owned here, so
 * it must be unset before it is destroyed.
 */
#include "engine/audio/audio_source.hpp"

#include "engine/core/context.hpp"
#include "engine/core/trace.hpp"

namespace engine {
namespace {
struct CurrentAudio {
    AudioBackend* backend = nullptr;
};
AudioBackend*& current_backend() {
    return Context::current().get<CurrentAudio>().backend;
}
AudioBackend* backend() {
    return current_backend();
}
}  // namespace

AudioBackend* AudioBackend::current() {
    return current_backend();
}

void AudioBackend::set_current(AudioBackend* backend) {
    current_backend() = backend;
}

AudioSource::~AudioSource() {
    // Lets the backend drop its reference before the source's memory goes.
    if (AudioBackend* b = backend()) b->forget(*this);
}

void AudioSource::on_create() {
    if (play_on_create) play();
}

void AudioSource::play() {
    if (!clip) return;
    playing_ = true;
    Trace::sound(object(), clip->path, false);
    if (AudioBackend* b = backend()) b->play(*this, *clip, loop, volume_);
}

void AudioSource::stop() {
    playing_ = false;
    if (AudioBackend* b = backend()) b->stop(*this);
}

void AudioSource::play_one_shot(AudioClip* one, float volume_scale) {
    if (!one) return;
    Trace::sound(object(), one->path, true);
    // Volumes multiply: 0.5 scaled by 0.5 plays at 0.25. The playing flag is left alone.
    if (AudioBackend* b = backend()) b->play_one_shot(*this, *one, volume_ * volume_scale);
}

void AudioSource::set_volume(float v) {
    // An unchanged volume is neither traced nor sent.
    if (v == volume_) return;
    volume_ = v;
    Trace::volume(object(), v);
    if (AudioBackend* b = backend()) b->set_volume(*this, v);
}

}  // namespace engine
