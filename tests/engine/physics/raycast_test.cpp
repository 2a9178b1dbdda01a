#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/ray.hpp"
#include "engine/render/sprite_renderer.hpp"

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
    // A drawn sprite on `o` (or on a child of the collider's object, when `child` is set).
    SpriteRenderer* draw(BoxCollider* c, int sort_order, bool child = false) {
        SceneObject* o = &c->object();
        if (child) {
            SceneObject* icon = scene.create_object("icon");
            icon->set_parent(o);
            o = icon;
        }
        auto* r = o->add_component<SpriteRenderer>();
        r->sprite_ = &sprite;
        r->color_ = {1, 1, 1, 1};
        r->sort_order = sort_order;
        return r;
    }
    Sprite sprite{"s", "", 100, 100};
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

// The touch casts 25 units: a collider whose face is exactly that far is still under the finger, and so is
// one mirrored by a negative scale.
TEST_F(RaycastTest, TheEdgeOfTheReachAndMirroredCollidersAreHit) {
    const struct {
        const char* what;
        Vec3 pos, scale;
        bool hit;
    } cases[] = {
        {"face_at_25", {0, 0, 25.5f}, {1, 1, 1}, true},
        {"face_past_25", {0, 0, 25.6f}, {1, 1, 1}, false},
        {"mirrored_x", {0, 0, 5}, {-1, 1, 1}, true},
        {"mirrored_all", {0, 0, 5}, {-2, -2, -2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCollider* b = box(c.what, c.pos);
        b->transform().set_local_scale(c.scale);
        EXPECT_EQ(Physics::raycast({{0, 0, 0}, {0, 0, 1}}, 25).has_value(), c.hit);
        b->object().set_active(false);
    }
}

// Overlapping colliders at one depth: the one drawn on top takes the ray, as the player sees it.
TEST_F(RaycastTest, AtOneDepthWhatIsDrawnOnTopWins) {
    const Ray ray{{0, 0, -5}, {0, 0, 1}};
    auto* a = box("A", {0, 0, 0});
    auto* b = box("B", {0.3f, 0, 0});
    draw(a, 10);
    SpriteRenderer* rb = draw(b, 10);
    // Equal sort orders: the later in scene order is drawn later, over the other.
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, b);
    rb->sort_order = 9;  // now under A
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, a);
    // A sprite on a child counts for its collider (mobs draw on a child); a hidden one does not.
    SpriteRenderer* child = draw(b, 12, true);
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, b);
    child->enabled = false;
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, a);
    child->enabled = true;
    child->color_.a = 0;
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, a);
    // A collider that draws nothing is below every drawn one, wherever it stands in the scene.
    rb->enabled = false;
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, a);
    box("C", {-0.3f, 0, 0});
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, a);
    // Between colliders that draw nothing the first in scene order stays.
    a->object().get_component<SpriteRenderer>()->enabled = false;
    EXPECT_EQ(Physics::raycast(ray, 100)->collider, a);
}

TEST_F(RaycastTest, AtDifferentDepthsTheNearestWinsWhateverIsDrawn) {
    auto* near = box("Near", {0, 0, 0});
    auto* far = box("Far", {0, 0, 0.3f});
    draw(near, 5);
    draw(far, 20);  // drawn over the nearer one, as a mob over a gate
    EXPECT_EQ(Physics::raycast({{0, 0, -5}, {0, 0, 1}}, 100)->collider, near);
}

}  // namespace
}  // namespace engine
