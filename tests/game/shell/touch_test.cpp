/*
 * Drives C_Touch with simulated pointer input and checks which mob is selected and which sounds
 * play. A press over a waiting mob stores it in C_Mob::mc_mobSel; a later release over a gate with
 * the same id sends the mob off and clears the selection. The tests follow this through that
 * static, the one-shot sounds in the trace and, for objects lacking their component, the error
 * log.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Touch.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

using engine::Vec3;

// A waiting mob of id 0 above two gates: the left one shows id 0, the right one id 1.
class TouchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // In a batch the components are created together at the end, so the references assigned
        // below are already set by then.
        h.build([&] {
            // The pointer helpers convert world points through Camera::main(), so no press or
            // release can be built without a camera.
            h.make_camera();
            h.make("Input")->add_component<C_Touch>();
            h.make("au_sound")->add_component<engine::AudioSource>();

            auto* m = h.make("0", nullptr, "m");
            m->transform().set_local_position({0, 2, 0});
            mob = m->add_component<C_Mob>();
            mob->mh_trans = &m->transform();
            mob->mh_boxCollider = m->add_component<engine::BoxCollider>();
            mob->mh_spRenIcon = m->add_component<engine::SpriteRenderer>();
            mob->mm_animeV = {&frame_sprite};
            mob->mm_animeH = {&frame_sprite};

            for (int id : {0, 1}) {
                auto* g = h.make("gate" + std::to_string(id), nullptr, "pe");
                g->transform().set_local_position({id == 0 ? -1.5f : 1.5f, -3, 0});
                g->add_component<engine::BoxCollider>();
                auto* pe = g->add_component<C_PointEnd>();
                pe->mh_spRen = g->add_component<engine::SpriteRenderer>();
                pe->mh_spRenOpacity = pe->mh_spRen;
                pe->m_idMob = id;
                pe->mm_path = {CE_Path{{CE_PathPoint{-20, CE_PathPoint::m_down}}}};
                gate[id] = g;
            }
        });
        // Runs after the batch, when the au_sound object exists, and while the silent clips are
        // the resource root.
        C_Audio::f_Init();
        // Set after the batch, so that creating the components cannot overwrite the id and the
        // waiting state.
        mob->m_idMob = 0;
        mob->m_status = C_Mob::m_stWait;
        C_Mob::mc_mobSel = nullptr;
        h.frame();
    }
    void TearDown() override {
        C_Mob::mc_mobSel = nullptr;
        C_Audio::au_sound = nullptr;
    }

    static engine::InputState at(Vec3 w, bool down, bool held, bool up) {
        return shell_test::Harness::pointer(w, down, held, up);
    }
    static engine::InputState press(Vec3 w) { return shell_test::Harness::press(w); }
    static engine::InputState release(Vec3 w) { return shell_test::Harness::release(w); }
    Vec3 pos(engine::SceneObject* o) { return o->transform().position(); }
    std::vector<std::string> sounds() const { return shell_test::one_shots(trace); }

    // Declared before the harness, so the clips are in place before SetUp and the scene is
    // destroyed before the trace sink and the assets folder.
    shell_test::SilentAssets assets{shell_test::kSoundTable};
    shell_test::TraceLines trace;
    shell_test::Harness h;
    engine::Sprite frame_sprite;
    C_Mob* mob = nullptr;
    engine::SceneObject* gate[2] = {};
};

TEST_F(TouchTest, PressOnAWaitingMobThenReleaseOverItsGateSendsItOff) {
    h.frame(press(pos(&mob->object())));
    EXPECT_EQ(C_Mob::mc_mobSel, mob);
    h.frame(at(pos(gate[0]), false, true, false));  // dragging does nothing
    h.frame(release(pos(gate[0])));
    EXPECT_EQ(C_Mob::mc_mobSel, nullptr);
    // The press gives the selection sound; the send-off gives a_0, the dispatch sound for mob id
    // 0.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Audio/2_sel", "Audio/a_0"}));
}

TEST_F(TouchTest, ReleasesThatMissOrHitAnotherMobsGateKeepTheSelection) {
    h.frame(press(pos(&mob->object())));
    h.frame(release({3, 5, 0}));  // nothing there
    EXPECT_EQ(C_Mob::mc_mobSel, mob);
    h.frame(press({3, 5, 0}));
    h.frame(release(pos(gate[1])));  // the mob decides: a miss
    EXPECT_EQ(C_Mob::mc_mobSel, mob);
    // There is just one miss: the release over empty space is silent, while the one over gate 1 is
    // heard.
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Audio/2_sel", "Audio/3_miss"}));
    // Tap the mob, then tap its gate: the release of the second tap sends it off.
    h.frame(press(pos(gate[0])));
    h.frame(release(pos(gate[0])));
    EXPECT_EQ(C_Mob::mc_mobSel, nullptr);
}

TEST_F(TouchTest, APressAndAReleaseInOneFrameCountOnlyAsAPress) {
    h.frame(press(pos(&mob->object())));
    ASSERT_EQ(C_Mob::mc_mobSel, mob);
    // The pointer is over the matching gate, so if the release counted, the mob would be sent off
    // and a_0 would play.
    h.frame(at(pos(gate[0]), true, false, true));
    EXPECT_EQ(C_Mob::mc_mobSel, mob);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Audio/2_sel"}));
}

TEST_F(TouchTest, AReleaseOverAGateWithoutASelectedMobDoesNothing) {
    h.frame(press(pos(gate[0])));
    h.frame(release(pos(gate[0])));
    EXPECT_EQ(mob->m_status, C_Mob::m_stWait);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(TouchTest, AMobOrGateTagWithoutItsComponentIsReportedWithTheObjectName) {
    shell_test::LogLines log;
    h.build([&] {
        // Heights 5 and -5.5 keep these objects apart from the fixture's mob at 2 and gates at -3,
        // yet inside the camera's range of -6.4 to 6.4.
        for (auto [name, tag, y] :
             {std::tuple{"bare_mob", "m", 5.0f}, std::tuple{"bare_gate", "pe", -5.5f}}) {
            auto* o = h.make(name, nullptr, tag);
            o->transform().set_local_position({0, y, 0});
            o->add_component<engine::BoxCollider>();
        }
    });
    h.frame(press({0, 5, 0}));
    EXPECT_TRUE(log.has(engine::LogLevel::error, "bare_mob"));
    // Selected directly, because a release over a gate does nothing without a selected mob and
    // would never get as far as the missing component.
    C_Mob::mc_mobSel = mob;
    h.frame(release({0, -5.5f, 0}));
    EXPECT_TRUE(log.has(engine::LogLevel::error, "bare_gate"));
}

}  // namespace
