#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/ray.hpp"

namespace engine {
namespace {

class RaycastTest : public ::testing::Test {
  protected:
    Scene scene;
    BoxCollider* box(const char* name, Vec3 pos, Vec3 size = {1, 1, 1}) {
        auto* o = scene.create_object(name);
        o->transform().set_local_position(pos);
        auto* c = o->add_component<BoxCollider>();
        c->size = size;
        return c;
    }
};

TEST_F(RaycastTest, NearestEnabledActiveWithinDistance) {
    auto* far = box("Far", {0, 0, 10});
    auto* near = box("Near", {0, 0, 5});
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto hit = Physics::raycast(ray, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near);
    EXPECT_FLOAT_EQ(hit->distance, 4.5f);
    EXPECT_FLOAT_EQ(hit->point.z, 4.5f);

    EXPECT_FALSE(Physics::raycast(ray, 4.0f));  // beyond the maximum distance

    near->enabled = false;
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, far);
    far->object().set_active(false);
    EXPECT_FALSE(Physics::raycast(ray, 100));
}

TEST_F(RaycastTest, BoxFollowsScaleAndCentreAndMissesBeside) {
    auto* parent = scene.create_object("P");
    parent->transform().set_local_scale({2, 2, 2});
    auto* c = box("B", {3, 0, 0});
    c->object().set_parent(parent);  // world position (6, 0, 0), size 2
    c->center = {0.5f, 0, 0};        // world centre (7, 0, 0)
    EXPECT_TRUE(Physics::raycast({{7.9f, 0, -5}, {0, 0, 1}}, 100));
    EXPECT_TRUE(Physics::raycast({{6.1f, 0.9f, -5}, {0, 0, 1}}, 100));
    EXPECT_FALSE(Physics::raycast({{5.9f, 0, -5}, {0, 0, 1}}, 100));
    // Starting inside the box is a hit at distance 0.
    auto inside = Physics::raycast({{7, 0, 0}, {0, 0, 1}}, 100);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->distance, 0.0f);
}

}  // namespace
}  // namespace engine
