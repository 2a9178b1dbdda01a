/*
 * Checks the static sound player C_Audio by reading the one-shot sounds that its calls leave in
 * the trace. Each test builds a small scene in the harness, lets f_Init find the source and load
 * the clip table, then plays sounds by index. The player's state is static and outlives a test, so
 * the fixture resets it around each one.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "game/audio/C_Audio.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

using shell_test::kSoundTable;

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        C_Audio::au_sound = nullptr;
        C_Audio::mmp_clip = {};
        C_Audio::m_timePeriod = 0;
    }
    // Runs while the harness still exists, so au_sound is cleared before the source it points to
    // goes away.
    void TearDown() override {
        C_Audio::au_sound = nullptr;
        C_Audio::mmp_clip = {};
    }

    // The object has to bear the name au_sound, and tests call this before f_Init, which throws
    // without it.
    engine::AudioSource* with_sound_source() {
        engine::AudioSource* src = nullptr;
        h.build([&] { src = h.make("au_sound")->add_component<engine::AudioSource>(); });
        return src;
    }
    std::vector<std::string> one_shots() const { return shell_test::one_shots(trace); }

    shell_test::SilentAssets assets{kSoundTable};
    shell_test::Harness h;
    shell_test::TraceLines trace;
};

TEST_F(AudioTest, InitFindsTheSourceAndLoadsTheTableInIndexOrder) {
    auto* src = with_sound_source();
    C_Audio::f_Init();
    EXPECT_EQ(C_Audio::au_sound, src);
    ASSERT_EQ(C_Audio::mmp_clip.size(), kSoundTable.size());
    for (size_t i = 0; i < kSoundTable.size(); ++i) {
        ASSERT_NE(C_Audio::mmp_clip[i], nullptr) << kSoundTable[i];
        EXPECT_EQ(C_Audio::mmp_clip[i]->path, kSoundTable[i]);
    }
}

TEST_F(AudioTest, WithoutTheSoundObjectOrItsSourceInitStops) {
    EXPECT_THROW(C_Audio::f_Init(), std::runtime_error);
    h.build([&] { h.make("au_sound"); });
    try {
        C_Audio::f_Init();
        ADD_FAILURE() << "an au_sound without AudioSource was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("au_sound"), std::string::npos) << e.what();
    }
}

TEST_F(AudioTest, SoundsOfOneFramePlayOneShotOverEachOther) {
    with_sound_source();
    C_Audio::f_Init();
    C_Audio::f_PlaySound(0);
    // Index 13 is the last one that plays: 14 is refused in the range test below.
    C_Audio::f_PlaySound(6 + 7);
    EXPECT_EQ(one_shots(), (std::vector<std::string>{"Audio/0_but", "Audio/a_7"}));
}

TEST_F(AudioTest, WithSoundOffNoEffectPlays) {
    with_sound_source();
    C_Audio::f_Init();
    C_Audio::m_soundOn = false;
    C_Audio::f_PlaySound(2);
    // The fixture does not reset m_soundOn, so switching it back on here also keeps later tests
    // audible.
    C_Audio::m_soundOn = true;
    C_Audio::f_PlaySound(3);
    EXPECT_EQ(one_shots(), (std::vector<std::string>{"Audio/3_miss"}));
}

TEST_F(AudioTest, AnIndexOutsideTheTableOrASoundBeforeInitPlaysNothing) {
    shell_test::LogLines log;
    C_Audio::f_PlaySound(1);  // before f_Init
    with_sound_source();
    C_Audio::f_Init();
    for (int bad : {-1, 14, 6 + 8}) C_Audio::f_PlaySound(bad);
    EXPECT_TRUE(one_shots().empty());
    // One warning for the sound before f_Init and three for the loop, where 6 + 8 is 14 again.
    EXPECT_EQ(log.count(engine::LogLevel::warning), 4);
}

TEST_F(AudioTest, ScrollPlaysAtMostOncePer034SecondsStrictly) {
    with_sound_source();
    C_Audio::f_Init();
    struct Step {
        float now;
        bool plays;
    };
    // m_timePeriod starts at 0: nothing until the game time exceeds 0.34 s; exactly 0.34 s later is too soon.
    const std::vector<Step> steps = {
        {0.0f, false}, {0.34f, false}, {0.35f, true}, {0.5f, false}, {0.35f + C_Audio::m_scrollPeriod, false},
        {0.7f, true},  {2.0f, true}};
    // A refused call must not move the stored time. After the play at 0.35, the calls at 0.5 and
    // 0.69 are refused, and 0.7 plays because it is 0.35 s after the last sound, not 0.01 s after
    // the last call.
    size_t played = 0;
    for (auto& s : steps) {
        h.scene.clock().time = s.now;
        C_Audio::f_PlayScroll();
        played += s.plays;
        EXPECT_EQ(one_shots().size(), played) << "at " << s.now;
    }
    for (auto& clip : one_shots()) EXPECT_EQ(clip, "Audio/1_goGame");
}

}  // namespace
