// SPDX-License-Identifier: MIT
// Plays its clip (optionally looping), or any clip once over whatever it is playing, at its volume.
// Plays and volume changes are traced (`sound`, `volume`) and handed to the audio backend.
#pragma once
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioSource : public Component {
  public:
    AudioSource() { wants_frame = false; }
    ~AudioSource() override;

    void play();
    void stop();
    void play_one_shot(AudioClip* clip, float volume_scale = 1.0f);
    bool is_playing() const { return playing_; }

    float volume() const { return volume_; }
    void set_volume(float v);

    // Fields for the scene loader.
    AudioClip* clip = nullptr;
    bool loop = false;
    bool play_on_create = false;
    float volume_ = 1.0f;

    void on_create() override;

  private:
    bool playing_ = false;
};

// What a backend implements; the headless runtime uses a silent one.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void play(AudioSource& source, AudioClip& clip, bool loop, float volume) = 0;
    virtual void play_one_shot(AudioSource& source, AudioClip& clip, float volume) = 0;
    virtual void set_volume(AudioSource& source, float volume) = 0;
    virtual void stop(AudioSource& source) = 0;
    virtual void forget(AudioSource& source) = 0;  // the source is going away
    // The app is paused (a full-screen ad covers it): everything playing holds where it is until resumed.
    virtual void set_paused(bool paused) { (void)paused; }

    // The backend the audio sources of the running scene play through; set by the runtime that runs it
    // (nullptr: nothing plays).
    static AudioBackend* current();
    static void set_current(AudioBackend* backend);
};

}  // namespace engine
