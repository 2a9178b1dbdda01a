#include <gtest/gtest.h>

#include <utility>

#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera.hpp"
#include "game/shell/C_BorderAuto.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

using engine::Vec3;

class BorderTest : public ::testing::Test {
  protected:
    void TearDown() override { engine::Screen::set_size(720, 1280); }

    // An anchored object at (1.5, -2, 0.25) with an ortho camera of 12.8 units height at the origin.
    static engine::SceneObject* edge(shell_test::Harness& h, ScreenAnchor anchor) {
        engine::SceneObject* o = nullptr;
        h.build([&] {
            h.make_camera();
            o = h.make("edge");
            o->transform().set_local_position({1.5f, -2, 0.25f});
            o->add_component<C_BorderAuto>()->me_position = anchor;
        });
        return o;
    }
    Vec3 placed(ScreenAnchor anchor) {
        shell_test::Harness h;
        return edge(h, anchor)->transform().position();
    }
};

TEST_F(BorderTest, MiddleLeftAndRightMoveOnlyXOntoTheScreenEdge) {
    for (auto [anchor, x] :
         {std::pair{ScreenAnchor::MiddleLeft, -3.6f}, std::pair{ScreenAnchor::MiddleRight, 3.6f}}) {
        const Vec3 p = placed(anchor);
        EXPECT_NEAR(p.x, x, 1e-5f);
        EXPECT_EQ(p.y, -2);
        EXPECT_EQ(p.z, 0.25f);
    }
}

TEST_F(BorderTest, EveryOtherAnchorLeavesTheObjectWhereTheSceneHasIt) {
    for (int v : {0, 1, 2, 4, 6, 7, 8, 9, -1})
        EXPECT_EQ(placed(static_cast<ScreenAnchor>(v)), (Vec3{1.5f, -2, 0.25f})) << "anchor " << v;
}

TEST_F(BorderTest, OnAScreenTwiceAsWideTheRightEdgeMovesOut) {
    engine::Screen::set_size(1440, 1280);
    const Vec3 p = placed(ScreenAnchor::MiddleRight);
    EXPECT_NEAR(p.x, 7.2f, 1e-5f);
    EXPECT_EQ(p.y, -2);
    EXPECT_NEAR(placed(ScreenAnchor::MiddleLeft).x, -7.2f, 1e-5f);
}

// The window (or the page) is resized after creation: the next frame anchors again with the new size; an
// object anchored nowhere stays put. Opened at 960x1200 and made 540x960, the menu's edge buttons come in.
TEST_F(BorderTest, AResizedScreenAnchorsAgainWithTheNewSize) {
    struct Case {
        ScreenAnchor anchor;
        float before, after;  // x at 960x1200, then at 540x960
    };
    for (const Case& c :
         {Case{ScreenAnchor::MiddleRight, 5.12f, 3.6f}, Case{ScreenAnchor::MiddleLeft, -5.12f, -3.6f},
          Case{ScreenAnchor::UpperRight, 1.5f, 1.5f}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        engine::Screen::set_size(960, 1200);
        shell_test::Harness h;
        engine::SceneObject* o = edge(h, c.anchor);
        EXPECT_NEAR(o->transform().position().x, c.before, 1e-4f);
        engine::Screen::set_size(540, 960);
        h.frame();
        EXPECT_NEAR(o->transform().position().x, c.after, 1e-4f);
        EXPECT_EQ(o->transform().position().y, -2);
        EXPECT_EQ(o->transform().position().z, 0.25f);
    }
}

}  // namespace
