#include <gtest/gtest.h>

#include <utility>

#include "engine/app/screen.hpp"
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
    Vec3 placed(ScreenAnchor anchor) {
        shell_test::Harness h;
        engine::SceneObject* o = nullptr;
        h.build([&] {
            h.make_camera();
            o = h.make("edge");
            o->transform().set_local_position({1.5f, -2, 0.25f});
            o->add_component<C_BorderAuto>()->me_position = anchor;
        });
        return o->transform().position();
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

}  // namespace
