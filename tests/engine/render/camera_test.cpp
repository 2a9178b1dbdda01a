/*
 * Checks the camera's pixel and world conversions, the list of sprites drawn from a scene, and the
 * trace entries written when a renderer or collider changes. The fixture owns one scene, and a
 * test fills it with objects, calls the code under test and compares the result. The pixel numbers
 * rest on a 720 by 1280 screen and a camera size of 6.4, so one world unit is 100 pixels. The
 * trace tests start their capture before the first change they expect to see.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/engine/engine_test_support.hpp"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    // The screen size is static state outside the scene, so it is set before a test and put back
    // after it; the pixel expectations below depend on it.
    void SetUp() override { Screen::set_size(720, 1280); }
    void TearDown() override { Screen::set_size(720, 1280); }
    Scene scene;
    // The size is half the visible height in world units: 1280 / (2 * 6.4) gives 100 pixels per
    // unit, and 720 / 100 gives a width of 7.2.
    Camera* make_camera(Vec3 pos, float size = 6.4f) {
        auto* o = scene.create_object("Main Camera");
        o->transform().set_local_position(pos);
        auto* c = o->add_component<Camera>();
        c->ortho_size = size;
        return c;
    }
};

TEST_F(CameraTest, MainIsTheFirstOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* a = make_camera({});
    auto* b = make_camera({});
    EXPECT_EQ(Camera::main(), a);
    // Switching off the object, not the camera component, is enough to hand the role to the next
    // camera in creation order.
    a->object().set_active(false);
    EXPECT_EQ(Camera::main(), b);
}

TEST_F(CameraTest, ScreenAndWorldConversions) {
    auto* cam = make_camera({1, 2, -10});
    EXPECT_FLOAT_EQ(cam->pixels_per_world_unit(), 100.0f);
    EXPECT_FLOAT_EQ(cam->world_width(), 7.2f);
    // Screen centre is the camera position; top-left is up and to the left.
    EXPECT_EQ(cam->screen_to_world({360, 640, 10}), (Vec3{1, 2, 0}));
    // Screen y grows downward and world y upward, so pixel row 0 is 2 + 6.4 = 8.4. The z of a
    // screen point is its distance from the camera, which is why 10 gave world z 0 above.
    Vec3 tl = cam->screen_to_world({0, 0, 0});
    EXPECT_FLOAT_EQ(tl.x, 1 - 3.6f);
    EXPECT_FLOAT_EQ(tl.y, 2 + 6.4f);
    struct Case {
        Vec3 world;
    } cases[] = {{{0, 0, 0}}, {{-2.5f, 7, 3}}, {{4.6f, -4.4f, -10}}};
    // The round trip works because world_to_screen keeps the depth in z. The last point lies at
    // depth 0 on the bottom right corner: 360 + (4.6 - 1) * 100 = 720 and 640 + (2 + 4.4) * 100 =
    // 1280.
    for (const auto& c : cases) {
        Vec3 s = cam->world_to_screen(c.world);
        Vec3 back = cam->screen_to_world(s);
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, c.world.y, 1e-4);
        EXPECT_NEAR(back.z, c.world.z, 1e-4);
    }
    // An orthographic ray starts on the camera's own plane, z -10, and runs straight along z
    // whichever pixel it goes through.
    Ray r = cam->screen_to_ray({0, 1280});
    EXPECT_FLOAT_EQ(r.origin.x, 1 - 3.6f);
    EXPECT_FLOAT_EQ(r.origin.y, 2 - 6.4f);
    EXPECT_FLOAT_EQ(r.origin.z, -10);
    EXPECT_EQ(r.direction, (Vec3{0, 0, 1}));
}

TEST_F(CameraTest, DrawListSortsCullsAndFlips) {
    make_camera({0, 0, -10});
    Sprite sprite;
    sprite.path = "S";
    sprite.width = 100;
    sprite.height = 200;  // 1 x 2 world units at 100 ppu
    auto add = [&](const char* name, Vec3 pos, int order) {
        auto* o = scene.create_object(name);
        o->transform().set_local_position(pos);
        auto* r = o->add_component<SpriteRenderer>();
        // The renderer holds a pointer to the local sprite, so the sprite must live as long as
        // lists are built from it.
        r->sprite_ = &sprite;
        r->sort_order = order;
        return r;
    };
    auto* a = add("A", {0, 0, 0}, 1);
    auto* b = add("B", {1, 0, 0}, 0);
    auto* c = add("C", {2, 0, 0}, 1);
    auto* hidden = add("Hidden", {0, 0, 0}, 0);
    hidden->set_color({1, 1, 1, 0});
    // At x 50 the centre falls on pixel 360 + 5000, far right of the 720 pixel screen, so the
    // sprite is culled. The one above is left out for its alpha of 0.
    add("Off", {50, 0, 0}, 0);
    c->object().transform().set_local_scale({-1, 1, 1});
    DrawList list;
    list.build_from_scene();
    ASSERT_EQ(list.sprites.size(), 3u);
    // A sprite is centred on its object, and dest starts at its top left corner. B at x 1 is
    // centred on pixel 460, so its left edge is 410 and its top is 640 - 100 = 540.
    EXPECT_EQ(list.sprites[0].dest, (Rect{360 + 100 - 50, 640 - 100, 100, 200}));  // B first: lower order
    EXPECT_EQ(list.sprites[1].dest, (Rect{360 - 50, 540, 100, 200}));              // then A, C in scene order
    EXPECT_EQ(list.sprites[2].dest.x, 360 + 200 - 50);
    EXPECT_FALSE(list.sprites[1].flip_x);
    EXPECT_TRUE(list.sprites[2].flip_x);
    // Two separate switches are tried, the component's flag for A and the object's activity for B;
    // either one takes the sprite out, which leaves C.
    a->enabled = false;
    b->object().set_active(false);
    list.build_from_scene();
    EXPECT_EQ(list.sprites.size(), 1u);
}

TEST_F(CameraTest, DrawListFollowsObjectsSwitchedOnAndOff) {
    // The list keeps the renderers of active objects from frame to frame: every way an object's activity
    // changes must reach it.
    make_camera({0, 0, -10});
    Sprite sprite;
    sprite.width = 10;
    sprite.height = 10;
    auto add = [&](const char* name, float x, SceneObject* parent = nullptr) {
        auto* o = scene.create_object(name, parent);
        o->transform().set_local_position({x, 0, 0});
        o->add_component<SpriteRenderer>()->sprite_ = &sprite;
        return o;
    };
    SceneObject* group = scene.create_object("Group");
    SceneObject* shelf = scene.create_object("Shelf");
    shelf->set_active(false);
    SceneObject* a = add("A", 0);
    SceneObject* b = add("B", 1, group);
    DrawList list;
    // The names of the drawn objects, told apart by where they stand (one world unit, 100 pixels, apart).
    auto drawn = [&] {
        list.build_from_scene();
        std::string names;
        // A sprite 10 pixels wide at x 2 has its left edge at 360 + 200 - 5 = 555, and (555 - 355)
        // / 100 = 2 gives 'C'.
        for (const DrawSprite& s : list.sprites)
            names += static_cast<char>('A' + std::lround((s.dest.x - 355) / 100));
        return names;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* drawn;
    } cases[] = {
        {"all on", [] {}, "AB"},
        {"a group switched off", [&] { group->set_active(false); }, "A"},
        {"the group switched on again", [&] { group->set_active(true); }, "AB"},
        {"an object put under a parent that is off", [&] { a->set_parent(shelf); }, "B"},
        {"that parent switched on", [&] { shelf->set_active(true); }, "AB"},
        {"a renderer added", [&] { add("C", 2); }, "ABC"},
        {"an object destroyed", [&] { scene.destroy_object(b); }, "AC"},
    };
    // The cases share one scene and one list and build on each other, so their order matters:
    // switching the shelf on brings A back because the case before put A under it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(drawn(), c.drawn);
    }
}

TEST_F(CameraTest, SetSpriteIsTraced) {
    testing::TraceCapture trace;
    Sprite sprite;
    sprite.path = "Mobs/0/v_s";
    auto* r = scene.create_object("Gate")->add_component<SpriteRenderer>();
    r->set_sprite(nullptr);  // already none: no line
    r->set_sprite(&sprite);
    r->set_sprite(&sprite);  // the same again: no line
    r->set_sprite(nullptr);
    EXPECT_EQ(r->sprite(), nullptr);
    // Four calls make two real changes, none to sprite and sprite to none. An entry names the
    // sprite by its path, and a cleared sprite is JSON null.
    auto lines = trace.of_kind("sprite");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["sprite"], "Mobs/0/v_s");
    EXPECT_TRUE(lines[1]["sprite"].is_null());
    EXPECT_EQ(lines[1]["object"], "Gate");
}

TEST_F(CameraTest, ColourAndEnabledChangesAreTraced) {
    testing::TraceCapture trace;
    auto* o = scene.create_object("Gate");
    auto* r = o->add_component<SpriteRenderer>();
    auto* box = o->add_component<BoxCollider>();
    r->set_color({1, 1, 1, 1});  // what it holds: no line
    r->set_color({0.5f, 1, 1, 0.34f});
    r->set_color({0.5f, 1, 1, 0.34f});
    r->set_color({0.5f, 1, 1, -0.0f});  // 0 then -0: two changes, as the text shows
    r->set_color({0.5f, 1, 1, 0.0f});
    r->set_enabled(false);
    r->set_enabled(false);  // no change, no line
    box->set_enabled(false);
    box->set_enabled(true);
    auto colors = trace.of_kind("color");
    // The three changes are alpha 0.34, then -0.0, then 0.0. Ordinary float comparison holds -0.0
    // and 0.0 equal, so the setter has to tell them apart in some other way.
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[1]["color"][3].dump(), "-0.0");
    EXPECT_EQ(colors[2]["color"][3].dump(), "0.0");
    EXPECT_EQ(r->color(), (Color{0.5f, 1, 1, 0}));
    EXPECT_EQ(colors[0]["object"], "Gate");
    ASSERT_EQ(colors[0]["color"].size(), 4u);
    EXPECT_DOUBLE_EQ(colors[0]["color"][0].get<double>(), 0.5);
    // 0.34 has no exact binary form, so it is compared as a float, while 0.5 above is exact and
    // can be compared as a double.
    EXPECT_FLOAT_EQ(colors[0]["color"][3].get<float>(), 0.34f);
    auto flags = trace.of_kind("enabled");
    // One entry comes from the renderer and two from the collider; the repeated switch-off of the
    // renderer adds none.
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0]["component"], "SpriteRenderer");
    EXPECT_EQ(flags[0]["enabled"], false);
    EXPECT_EQ(flags[1]["component"], "BoxCollider");
    EXPECT_EQ(flags[2]["enabled"], true);
}

}  // namespace
}  // namespace engine
