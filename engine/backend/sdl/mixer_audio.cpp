#include "engine/backend/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/files/files.hpp"

namespace engine::sdl {
namespace {

// What AudioClip::backend_data points at. The records live as long as the process, one per clip ever played:
// the mixer never writes to a clip again, since a clip may be gone (a test's local clip, resources cleared)
// before the device closes. Closing the device frees the decoded sound and empties the records, so a clip
// that is played again on a later device decodes it anew.
struct ClipData {
    Mix_Chunk* chunk = nullptr;
    bool chunk_failed = false;
};

std::vector<std::unique_ptr<ClipData>>& clip_data() {
    static std::vector<std::unique_ptr<ClipData>> all;
    return all;
}

ClipData& data_of(AudioClip& clip) {
    if (!clip.backend_data) {
        clip_data().push_back(std::make_unique<ClipData>());
        clip.backend_data = clip_data().back().get();
    }
    return *static_cast<ClipData*>(clip.backend_data);
}

Mix_Chunk* chunk_of(AudioClip& clip) {
    ClipData& d = data_of(clip);
    if (!d.chunk && !d.chunk_failed) {
        std::string error = "no file";
        auto bytes = clip.file.empty() ? std::nullopt : Files::read(clip.file, &error);
        d.chunk = bytes
                      ? Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1)
                      : nullptr;
        if (!d.chunk) {
            d.chunk_failed = true;
            Log::warning("clip \"" + clip.path + "\" could not be read: " + (bytes ? Mix_GetError() : error));
        }
    }
    return d.chunk;
}

// True when a Linux machine has neither a sound card nor a sound server to reach: SDL's ALSA backend would
// then print a screenful of library errors before it gives up. An explicit SDL_AUDIODRIVER is always tried.
bool surely_no_sound() {
#if defined(__linux__) && !defined(__ANDROID__)
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER") || fs::exists("/dev/snd", ec))
        return false;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (fs::exists(fs::path(run) / socket, ec)) return false;
    return true;
#else
    return false;
#endif
}

}  // namespace

int MixerAudio::mixer_volume(float v) {
    if (!(v > 0)) return 0;  // also NaN
    return static_cast<int>(std::lround(std::min(v, 1.0f) * MIX_MAX_VOLUME));
}

bool MixerAudio::open() {
    if (open_) return true;
    if (surely_no_sound()) {
        Log::info("no audio device, sound is off: no sound card or sound server");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(std::string("no audio device, sound is off: ") + SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // A device at the sounds' own rate mixes them as they are, where one at 44.1 kHz resampled the music
    // every buffer (half the audio thread's time). 512 samples: the same 23 ms a buffer as before.
    if (Mix_OpenAudio(rate, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
        Log::info(std::string("no audio device, sound is off: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    channels_ = Mix_AllocateChannels(16);
    Mix_ReserveChannels(1);  // the music's: a one-shot never takes it
    open_ = true;
    return true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& d : clip_data()) {
        if (d->chunk) Mix_FreeChunk(d->chunk);
        *d = ClipData{};
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::start_chunk(AudioSource& source, AudioClip& clip, int loops, float volume, bool main) {
    Mix_Chunk* chunk = chunk_of(clip);
    if (!chunk) return -1;
    int ch = Mix_PlayChannel(-1, chunk, loops);
    if (ch < 0 && channels_ < max_channels) {
        // Every channel busy: grow rather than cut a sound off.
        channels_ = Mix_AllocateChannels(std::min(channels_ * 2, max_channels));
        ch = Mix_PlayChannel(-1, chunk, loops);
    }
    if (ch < 0 || ch >= max_channels) {
        if (ch >= 0) Mix_HaltChannel(ch);
        return -1;
    }
    Mix_Volume(ch, mixer_volume(volume));
    owner_[ch] = Channel{&source, main};
    return ch;
}

void MixerAudio::set_paused(bool paused) {
    if (!is_open()) return;
    if (paused)
        Mix_Pause(-1);  // the music's channel too
    else
        Mix_Resume(-1);
}

void MixerAudio::play(AudioSource& source, AudioClip& clip, bool loop, float volume) {
    if (!open_) return;
    stop(source);
    if (loop && (!music_owner_ || music_owner_ == &source)) {
        if (Mix_Chunk* chunk = chunk_of(clip)) {
            Mix_Volume(music_channel, mixer_volume(volume));
            if (Mix_PlayChannel(music_channel, chunk, -1) == music_channel) {
                music_owner_ = &source;
                return;
            }
        }
    }
    start_chunk(source, clip, loop ? -1 : 0, volume, true);
}

void MixerAudio::play_one_shot(AudioSource& source, AudioClip& clip, float volume) {
    if (!open_) return;
    start_chunk(source, clip, 0, volume, false);
}

void MixerAudio::set_volume(AudioSource& source, float volume) {
    if (!open_) return;
    if (music_owner_ == &source) Mix_Volume(music_channel, mixer_volume(volume));
    for (int ch = 0; ch < channels_ && ch < max_channels; ++ch)
        if (owner_[ch].owner == &source && owner_[ch].main) Mix_Volume(ch, mixer_volume(volume));
}

void MixerAudio::stop(AudioSource& source) {
    if (!open_) return;
    if (music_owner_ == &source) {
        Mix_HaltChannel(music_channel);
        music_owner_ = nullptr;
    }
    for (int ch = 0; ch < channels_ && ch < max_channels; ++ch)
        if (owner_[ch].owner == &source && owner_[ch].main) {
            Mix_HaltChannel(ch);
            owner_[ch] = Channel{};
        }
}

void MixerAudio::forget(AudioSource& source) {
    if (!open_) return;
    stop(source);
    for (int ch = 0; ch < channels_ && ch < max_channels; ++ch)
        if (owner_[ch].owner == &source) {
            Mix_HaltChannel(ch);
            owner_[ch] = Channel{};
        }
}

}  // namespace engine::sdl
