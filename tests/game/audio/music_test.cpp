/*
 * Runs the music component frame by frame and checks when its source starts and how its volume
 * rises. The fixture builds one object with a silent looping source and the component; the tests
 * then read volume and sound events from the trace. The last test adds the stored sound setting,
 * which mutes the output while the fade's level keeps rising.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/app/prefs.hpp"
#include "engine/audio/audio_source.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/audio/C_AudioMusic.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

// The clip is declared before the harness and so outlives the source that points to it. The trace
// also comes first, so it is already recording when SetUp builds the scene.
class MusicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.build([&] {
            auto* o = h.make("Music");
            src = o->add_component<engine::AudioSource>();
            src->clip = &clip;
            src->loop = true;
            // This assignment must leave no volume event in the trace, since the tests count those
            // events from the first fade step.
            src->volume_ = 0;
            music = o->add_component<C_AudioMusic>();
        });
    }

    std::vector<double> volumes() const {
        std::vector<double> out;
        for (auto& e : trace.of_kind("volume")) out.push_back(e.value("volume", -1.0));
        return out;
    }
    // Time of the first sound that is not a one-shot, or -1 if there is none. An event without the
    // oneshot key counts as a one-shot and is skipped.
    double first_play_time() const {
        for (auto& e : trace.of_kind("sound"))
            if (!e.value("oneshot", true)) return e.value("t", -1.0);
        return -1;
    }

    engine::AudioClip clip{"Audio/music", "music.ogg"};
    shell_test::TraceLines trace;
    shell_test::Harness h;
    engine::AudioSource* src = nullptr;
    C_AudioMusic* music = nullptr;
};

TEST_F(MusicTest, StartsAfter055SecondsAndRisesIn61StepsToAbout0628) {
    EXPECT_EQ(C_AudioMusic::au_music, src);
    int frames = 0;
    while (first_play_time() < 0 && ++frames < 100) h.frame();
    ASSERT_GE(first_play_time(), 0.55 - 1e-6);
    EXPECT_LT(first_play_time(), 0.55 + shell_test::Harness::kDt);
    ASSERT_EQ(volumes().size(), 1u);  // the first step sets the volume at once
    EXPECT_NEAR(volumes()[0], 1 - (0.89 - 0.55 / 60) / 0.89, 1e-5);

    h.frames(120);
    const auto v = volumes();
    // Each frame takes 0.55 / 60 off a delay that begins at 0.89. After 61 steps about 0.3308 is
    // left, the first value clearly below 0.34, and the volume is 1 - 0.3308 / 0.89 = 0.6283.
    EXPECT_EQ(v.size(), 61u);
    EXPECT_NEAR(v.back(), 0.6283, 5e-4);
    EXPECT_NEAR(src->volume(), v.back(), 1e-6);
    for (size_t i = 1; i < v.size(); ++i) EXPECT_GT(v[i], v[i - 1]);
    EXPECT_FALSE(music->routine_running("SM"));
    EXPECT_TRUE(src->is_playing());
}

TEST_F(MusicTest, AFrameLongEnoughToEndTheFadeSetsTheVolumeOnceAndStops) {
    h.frame({}, 0.6f);  // game time 0
    h.frame({}, 1.1f);  // game time 0.6: the start is due, and this frame drops _delay below 0.34
    ASSERT_GE(first_play_time(), 0);
    ASSERT_EQ(volumes().size(), 1u);
    // The single step takes off 0.55 * 1.1 = 0.605, which leaves 0.285 and gives a volume of about
    // 0.68.
    EXPECT_NEAR(volumes()[0], 1 - (0.89 - 0.55 * 1.1) / 0.89, 1e-5);  // well above 0.62
    h.frames(3);
    EXPECT_EQ(volumes().size(), 1u);
    EXPECT_FALSE(music->routine_running("SM"));
}

TEST(MusicWithoutSource, IsAFaultOfTheSceneNamingTheObject) {
    shell_test::LogLines log;
    shell_test::Harness h;
    h.build([&] { h.make("NoSource")->add_component<C_AudioMusic>(); });
    EXPECT_TRUE(log.has(engine::LogLevel::error, "NoSource"));
}

}  // namespace

namespace {

// The sound setting: with the key at 0 the music plays silent from its start and no effect plays; turned on
// in the run, the music comes back at the fade's level; turned off, it falls silent at once.
TEST_F(MusicTest, TheSoundSettingHoldsTheMusicAndEffectsSilentFromTheStart) {
    engine::Prefs::open({});
    engine::Prefs::set_int(C_Audio::m_keySound, 0);
    C_Audio::f_ReadSoundSetting();
    ASSERT_FALSE(C_Audio::m_soundOn);
    h.frames(120);
    EXPECT_TRUE(src->is_playing());
    EXPECT_TRUE(volumes().empty()) << "the fade ran without letting a sound through";
    // m_level has risen although no volume was set, so switching the sound on can go straight to
    // 0.6283.
    EXPECT_NEAR(C_AudioMusic::m_level, 0.6283, 5e-4);

    C_Audio::f_SetSoundOn(true);
    EXPECT_EQ(engine::Prefs::get_int(C_Audio::m_keySound), 1);
    EXPECT_NEAR(src->volume(), 0.6283, 5e-4);
    C_Audio::f_SetSoundOn(false);
    EXPECT_EQ(engine::Prefs::get_int(C_Audio::m_keySound), 0);
    EXPECT_EQ(src->volume(), 0);
    C_Audio::f_SetSoundOn(true);
    // Deleting the key and reading again also returns the static m_soundOn to true for the tests
    // that follow.
    engine::Prefs::delete_key(C_Audio::m_keySound);
    C_Audio::f_ReadSoundSetting();
    EXPECT_TRUE(C_Audio::m_soundOn) << "without the key, sound is on";
}

}  // namespace
