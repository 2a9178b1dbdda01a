#include <gtest/gtest.h>

#include <vector>

#include "engine/core/transform.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "game/shell/C_Button.hpp"
#include "game/shell/C_Touch.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

using Button = C_Enums::Button;
using engine::Vec3;

struct Click {
    Button button;
    double t;
};

// A camera, the pointer input and one button tagged "b" at the origin.
class ButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h.build([&] {
            h.make_camera();
            h.make("Input")->add_component<C_Touch>();
            button_obj = h.make("goLev_3", nullptr, "b");
            button_obj->add_component<engine::BoxCollider>()->size = {3, 1.28f, 1};
            button = button_obj->add_component<C_Button>();
            button->me_button = Button::goLev_3;
        });
        C_Events::E_ButtonClick.subscribe(handler());
        h.frame();  // the load's start step
    }
    void TearDown() override { C_Events::E_ButtonClick.unsubscribe(handler()); }

    C_Events::ButtonClick::Handler handler() {
        return C_Events::ButtonClick::Handler::bind<&ButtonTest::OnButtonClick>(this);
    }
    void OnButtonClick(Button b) { clicks.push_back({b, engine::Time::time_d()}); }

    static engine::InputState press_at(Vec3 world) { return shell_test::Harness::press(world); }
    Vec3 scale() const { return button_obj->transform().local_scale(); }

    shell_test::Harness h;
    engine::SceneObject* button_obj = nullptr;
    C_Button* button = nullptr;
    std::vector<Click> clicks;
};

TEST_F(ButtonTest, APressShrinksTheButtonAndClicksAfterTheWaitWithoutARelease) {
    h.frame(press_at({0.5f, 0.2f, 0}));
    const double pressed_at = engine::Time::time_d();
    EXPECT_EQ(scale(), (Vec3{0.95f, 0.95f, 1}));
    EXPECT_TRUE(clicks.empty());

    while (clicks.empty() && engine::Time::time_d() < pressed_at + 1) {
        EXPECT_EQ(scale(), (Vec3{0.95f, 0.95f, 1}));
        h.frame();
    }
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].button, Button::goLev_3);
    // The first frame whose start is at least 0.13 s after the press.
    EXPECT_GE(clicks[0].t, pressed_at + 0.13 - 1e-6);
    EXPECT_LT(clicks[0].t, pressed_at + 0.13 + shell_test::Harness::kDt);
    EXPECT_EQ(scale(), (Vec3{1, 1, 1}));
}

TEST_F(ButtonTest, TwoPressesWithinTheWaitRaiseTwoClicksAndTheFirstRestoresTheScale) {
    h.frame(press_at({0, 0, 0}));
    h.frames(3);
    h.frame(press_at({0, 0, 0}));
    int frames = 0;
    while (clicks.empty() && ++frames < 60) h.frame();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(scale(), (Vec3{1, 1, 1}));  // although the second press is still under way
    while (clicks.size() < 2 && ++frames < 60) h.frame();
    EXPECT_EQ(clicks.size(), 2u);
    h.frames(20);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonTest, AScaledButtonComesBackAtScaleOne) {
    button_obj->transform().set_local_scale({1.3f, 0.7f, 2});
    h.frame(press_at({0, 0, 0}));
    h.frames(10);
    EXPECT_EQ(scale(), (Vec3{1, 1, 1}));
}

TEST_F(ButtonTest, PressesThatMissOrHitOtherTagsOrLieBeyondReachDoNothing) {
    h.frame(press_at({3, 3, 0}));  // nothing there
    button_obj->set_tag("B");      // tags are case-sensitive
    h.frame(press_at({0, 0, 0}));
    button_obj->set_tag("b");
    button_obj->transform().set_local_position({0, 0, 20});  // 30 units from the camera
    h.frame(press_at({0, 0, 20}));
    h.frames(15);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(scale(), (Vec3{1, 1, 1}));
}

TEST_F(ButtonTest, AButtonTagWithoutItsComponentIsReportedWithTheObjectName) {
    shell_test::LogLines log;
    h.build([&] { h.make("stray", nullptr, "b")->add_component<engine::BoxCollider>()->size = {1, 1, 1}; });
    h.scene.find("stray")->transform().set_local_position({0, 3, -1});  // in front of the button's row
    h.frame(press_at({0, 3, -1}));
    EXPECT_TRUE(log.has(engine::LogLevel::error, "stray")) << (log.lines.empty() ? "" : log.lines[0].second);
    EXPECT_TRUE(log.has(engine::LogLevel::error, "C_Button"));
}

// A press cut short by hiding the button (the menu going away at a scene switch): no click comes later, and
// the button is at rest when it is shown again, however many presses were under way.
TEST_F(ButtonTest, APressCutShortByHidingRaisesNoClickAndLeavesNoMark) {
    h.frame(press_at({0, 0, 0}));
    h.frames(2);
    h.frame(press_at({0, 0, 0}));
    EXPECT_EQ(scale(), (Vec3{0.95f, 0.95f, 1}));
    button_obj->set_active(false);
    EXPECT_EQ(scale(), (Vec3{1, 1, 1}));
    h.frames(30);
    button_obj->set_active(true);
    h.frames(30);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(scale(), (Vec3{1, 1, 1}));
    // Pressed again after its return, it works as before.
    h.frame(press_at({0, 0, 0}));
    h.frames(10);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(scale(), (Vec3{1, 1, 1}));
    // Hidden at rest, a button keeps whatever scale it has.
    button_obj->transform().set_local_scale({1.2f, 1.2f, 1});
    button_obj->set_active(false);
    EXPECT_EQ(scale(), (Vec3{1.2f, 1.2f, 1}));
}

}  // namespace
