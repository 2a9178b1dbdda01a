#include "engine/backend/sdl/mixer_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "tests/support/test_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioSource;
using engine::sdl::MixerAudio;

// A mono 16-bit WAV of a quiet tone.
void write_wav(const fs::path& file, double seconds) {
    const uint32_t rate = 22050, n = static_cast<uint32_t>(rate * seconds), bytes = n * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
        u32(rate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
    for (uint32_t i = 0; i < n; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.1))));
}

class SdlMixerAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device on every machine, heard by nobody
        write_wav(dir / "long.wav", 5.0);
        clip.path = "long";
        clip.file = (dir / "long.wav").string();
        other.path = "other";
        other.file = clip.file;
        ASSERT_TRUE(audio.open());
        // The mixer marks a paused channel with the SDL tick of its pause, which counts as not paused when it
        // is 0: a test may get there within the first millisecond of SDL's clock.
        while (SDL_GetTicks() == 0) SDL_Delay(1);
    }

    static int playing() { return Mix_Playing(-1); }

    test_support::TestDir folder;
    fs::path dir = folder.path();
    AudioClip clip, other;
    MixerAudio audio;
    AudioSource a, b;
};

TEST_F(SdlMixerAudio, OneShotsOverlapAndOwnClipIsReplaced) {
    audio.play_one_shot(a, clip, 1.0f);
    audio.play_one_shot(a, clip, 1.0f);
    EXPECT_EQ(playing(), 2) << "two one-shots in one frame both play";
    audio.play(a, clip, false, 1.0f);
    EXPECT_EQ(playing(), 3);
    audio.play(a, other, false, 1.0f);
    EXPECT_EQ(playing(), 3) << "a new play replaces the source's own clip, not its one-shots";
    audio.stop(a);
    EXPECT_EQ(playing(), 2) << "stop ends the own clip; one-shots run out by themselves";
    audio.play(b, clip, false, 1.0f);
    audio.forget(a);
    EXPECT_EQ(playing(), 1) << "a source that goes away takes its sounds with it, and only its own";
}

// The music loops on a channel of its own: one-shots, however many, never cut it off, and it pauses, takes
// its volume and stops on its own.
TEST_F(SdlMixerAudio, ManyOneShotsGetChannelsAndLoopingGoesToMusic) {
    constexpr int music = 0;  // the channel the backend keeps for it
    audio.play(b, clip, true, 0.25f);
    for (int i = 0; i < 40; ++i) audio.play_one_shot(a, clip, 0.75f);
    EXPECT_EQ(playing(), 41) << "channels grow instead of cutting sounds off";
    EXPECT_EQ(Mix_Playing(music), 1);
    EXPECT_EQ(Mix_Volume(music, -1), 32);
    audio.set_volume(b, 0.5f);
    EXPECT_EQ(Mix_Volume(music, -1), 64);
    EXPECT_EQ(Mix_Volume(1, -1), 96) << "a one-shot keeps its own volume";

    audio.set_paused(true);
    EXPECT_EQ(Mix_Paused(music), 1);
    audio.set_paused(false);
    EXPECT_EQ(Mix_Paused(music), 0);

    AudioSource c;
    audio.play(c, other, true, 1.0f);
    EXPECT_EQ(Mix_Volume(music, -1), 64) << "a second loop does not take the music's channel";
    EXPECT_EQ(playing(), 42);
    audio.stop(c);
    EXPECT_EQ(Mix_Playing(music), 1);
    audio.stop(b);
    EXPECT_EQ(Mix_Playing(music), 0);
    EXPECT_EQ(playing(), 40);
}

TEST_F(SdlMixerAudio, UnreadableClipIsSilent) {
    AudioClip broken;
    broken.path = "broken";
    broken.file = (dir / "missing.wav").string();
    audio.play_one_shot(a, broken, 1.0f);
    audio.play(a, broken, true, 1.0f);
    EXPECT_EQ(playing(), 0);
}

// Clips may go before the device does (a local clip, resources cleared while sound is on), and clips that
// stay may be played on a later device: closing it touches no clip, and a later device decodes them anew.
TEST_F(SdlMixerAudio, ClipsGoneBeforeTheDeviceOrPlayedOnALaterOne) {
    {
        auto gone = std::make_unique<AudioClip>();
        gone->path = "gone";
        gone->file = clip.file;
        audio.play_one_shot(a, *gone, 1.0f);
        AudioClip local = *gone;
        local.backend_data = nullptr;
        audio.play_one_shot(a, local, 1.0f);
        EXPECT_EQ(playing(), 2);
    }
    audio.play_one_shot(a, clip, 1.0f);
    {
        MixerAudio* first = &audio;
        first->~MixerAudio();  // the device closes with the two clips above gone
        new (first) MixerAudio();
    }
    ASSERT_TRUE(audio.open());
    audio.play_one_shot(a, clip, 1.0f);
    EXPECT_EQ(playing(), 1) << "a clip kept across devices is decoded again";
}

}  // namespace
