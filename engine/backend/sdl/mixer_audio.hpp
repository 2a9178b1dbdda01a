// SPDX-License-Identifier: MIT
// Sound through SDL_mixer. Every clip is decoded whole, once, into a chunk: the game's music is short, and
// decoding it as it played was most of what a menu where nothing moves cost. A looping play goes to
// a channel kept for the music; everything else is a chunk on another channel. Each source has one channel
// for its own clip, which a new play replaces; one-shots take any free channel, so they overlap. Volumes 0..1
// map to the mixer's 0..128.
#pragma once
#include <array>
#include <cstdint>

#include "engine/audio/audio_source.hpp"

namespace engine::sdl {

class MixerAudio : public AudioBackend {
  public:
    MixerAudio() = default;
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the audio device; false (and logged) when there is none, e.g. on a machine without sound.
    bool open();
    bool is_open() const { return open_; }

    void play(AudioSource& source, AudioClip& clip, bool loop, float volume) override;
    void play_one_shot(AudioSource& source, AudioClip& clip, float volume) override;
    void set_volume(AudioSource& source, float volume) override;
    void stop(AudioSource& source) override;
    void forget(AudioSource& source) override;
    void set_paused(bool paused) override;

    static int mixer_volume(float v);  // 0..1 -> 0..128, clamped

    // The device's rate: the game's sounds are made at 22.05 kHz, so they are mixed as they are.
    static constexpr int rate = 22050;

  private:
    static constexpr int max_channels = 64;
    static constexpr int music_channel = 0;  // reserved: one-shots never take it
    struct Channel {
        AudioSource* owner = nullptr;
        bool main =
            false;  // the owner's own clip, not a one-shot (one-shots keep the volume they began with)
    };
    int start_chunk(AudioSource& source, AudioClip& clip, int loops, float volume, bool main);

    bool open_ = false;
    int channels_ = 0;
    std::array<Channel, max_channels> owner_{};
    AudioSource* music_owner_ = nullptr;
};

}  // namespace engine::sdl
