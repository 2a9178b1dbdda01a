/*
 * Steps a C_Fader frame by frame and checks when it announces the next scene and when it hides its
 * cover. f_Start shows the cover, then a frame adds 3.4 times its length to the alpha until that
 * exceeds 1; the scene is announced there, and the same rate brings the alpha back down. The
 * fixture subscribes to the static E_NextScena and logs what arrives, so the tests compare that
 * log with frame counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/sprite_renderer.hpp"
#include "game/shell/C_Fader.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

using Scena = C_Enums::Scena;

struct Announced {
    uint64_t frame;
    Scena scena;
    float alpha;
};

class FaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.build([&] {
            cover = h.make("Fader");
            ren = cover->add_component<engine::SpriteRenderer>();
            // Three different colour values, so a test can tell that fading changes the alpha
            // alone.
            ren->set_color({0.2f, 0.3f, 0.4f, 0});
            fader = cover->add_component<C_Fader>();
            fader->m_spRen = ren;
        });
        C_Fader::E_NextScena.subscribe(handler());
    }
    // The event is static and outlives the fixture, so a handler left in it would point to a
    // destroyed object.
    void TearDown() override { C_Fader::E_NextScena.unsubscribe(handler()); }

    C_Fader::NextScena::Handler handler() {
        return C_Fader::NextScena::Handler::bind<&FaderTest::OnNextScena>(this);
    }
    // Frame and alpha are read during the call, since later frames change both.
    void OnNextScena(Scena s) { announced.push_back({engine::Time::frame(), s, ren->color().a}); }

    shell_test::Harness h;
    engine::SceneObject* cover = nullptr;
    engine::SpriteRenderer* ren = nullptr;
    C_Fader* fader = nullptr;
    std::vector<Announced> announced;
};

TEST_F(FaderTest, RecordsItselfAndRestsHiddenAfterCreation) {
    EXPECT_EQ(C_Fader::m_objThis, cover);
    EXPECT_FALSE(cover->active_self());
    h.frames(3);
    EXPECT_TRUE(announced.empty());
}

TEST_F(FaderTest, At60FramesASecondItSwitchesInThe18thFrameAndHidesItself18FramesLater) {
    C_Fader::f_Start(Scena::game);
    EXPECT_TRUE(cover->active_self());
    // The counter moves on with the next frame, so the first covering frame is one ahead.
    const uint64_t first = engine::Time::frame() + 1;
    h.frames(17);
    EXPECT_TRUE(announced.empty());
    EXPECT_LT(C_Fader::m_step, 1.0f);

    h.frame();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].frame, first + 17);
    EXPECT_EQ(announced[0].scena, Scena::game);
    EXPECT_NEAR(announced[0].alpha, 1.02f, 1e-4f);  // unclamped, the handler sees it
    EXPECT_FALSE(C_Fader::m_isOn);

    h.frames(17);
    EXPECT_TRUE(cover->active_self());
    EXPECT_GT(C_Fader::m_step, 0.0f);
    h.frame();
    EXPECT_FALSE(cover->active_self());
    EXPECT_LE(ren->color().a, 0.0f);
    EXPECT_NEAR(ren->color().a, 0.0f, 1e-4f);
    // Only the alpha is the fader's.
    EXPECT_EQ(ren->color().r, 0.2f);
    EXPECT_EQ(ren->color().g, 0.3f);
    EXPECT_EQ(ren->color().b, 0.4f);

    h.frames(5);
    EXPECT_EQ(announced.size(), 1u);
}

// Frame rates at which n frames of 3.4 / fps add up to an alpha of exactly 1: that is not yet "above 1", so
// the switch comes one frame later, with the first alpha that exceeds it.
TEST_F(FaderTest, AnAlphaOfExactlyOneIsNotYetTheSwitch) {
    struct Case {
        int fps;
        uint64_t switch_frame;  // counted from the first covering frame, from 1
    };
    // At 17 fps a frame adds 0.2, so five give 1 and the sixth switches; the others add 1/15 and
    // 1/35.
    for (const Case& c : {Case{17, 6}, Case{51, 16}, Case{119, 36}}) {
        SCOPED_TRACE(c.fps);
        announced.clear();
        const float dt = 1.0f / static_cast<float>(c.fps);
        C_Fader::f_Start(Scena::game);
        const uint64_t first = engine::Time::frame() + 1;
        for (uint64_t n = 1; n < c.switch_frame; ++n) h.frame({}, dt);
        EXPECT_TRUE(announced.empty()) << "alpha " << C_Fader::m_step;
        EXPECT_LE(C_Fader::m_step, 1.0f);
        h.frame({}, dt);
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0].frame, first + c.switch_frame - 1);
        EXPECT_GT(announced[0].alpha, 1.0f);
        // Bounded to one second of frames, so a cover that never hides fails the check below
        // instead of looping forever.
        for (int n = 0; n < c.fps && cover->active_self(); ++n) h.frame({}, dt);
        EXPECT_FALSE(cover->active_self());
    }
}

TEST_F(FaderTest, AVeryLongFrameSwitchesInTheFirstCoveringFrame) {
    C_Fader::f_Start(Scena::menu);
    h.frame({}, 0.5f);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_NEAR(announced[0].alpha, 1.7f, 1e-5f);
    h.frame({}, 0.5f);
    EXPECT_FALSE(cover->active_self());
}

TEST_F(FaderTest, AStartDuringAFadeRestartsFromZeroAndOnlyTheLastTargetIsAnnounced) {
    C_Fader::f_Start(Scena::game);
    // Ten frames bring the alpha to about 0.57; without the reset the switch would come after
    // eight more, not 18.
    h.frames(10);
    C_Fader::f_Start(Scena::menu);
    EXPECT_EQ(C_Fader::m_step, 0.0f);
    h.frames(17);
    EXPECT_TRUE(announced.empty());
    h.frame();
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].scena, Scena::menu);

    // While uncovering, too: covering starts over.
    h.frames(5);
    C_Fader::f_Start(Scena::game);
    EXPECT_TRUE(C_Fader::m_isOn);
    h.frames(18);
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1].scena, Scena::game);
}

}  // namespace
