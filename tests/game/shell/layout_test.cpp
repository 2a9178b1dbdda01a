// SPDX-License-Identifier: MIT
// The shipped scene on every phone and tablet shape: the menu, each level's round and the finish panel laid
// out at the screen's size, with nothing a player needs overlapped, cut off or under the banner, and every
// button taking a tap at the middle of what is drawn of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/facade/QiroManager.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/prefs.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/screen.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/ray.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_Pause.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/register_game.hpp"
#include "game/shell/C_Button.hpp"
#include "game/shell/C_Locas.hpp"
#include "game/shell/C_View.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "tests/game/shell/shell_harness.hpp"
#include "tests/game/shell/shipped_scene.hpp"

namespace {

struct Size {
    int w, h;
    const char* shape;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.w << "x" << s.h << " (" << s.shape << ")";
}

struct Box {
    float x0, y0, x1, y1;  // screen pixels, y down
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool inside(float w, float h) const { return x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h; }
    engine::Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x0 << ", " << b.y0 << " .. " << b.x1 << ", " << b.y1 << "]";
}

// Where a world rectangle lands on the screen.
Box on_screen(engine::Vec3 centre, engine::Vec2 size) {
    const engine::Camera& cam = *engine::Camera::main();
    const engine::Vec3 a = cam.world_to_screen({centre.x - size.x / 2, centre.y + size.y / 2, centre.z});
    const engine::Vec3 b = cam.world_to_screen({centre.x + size.x / 2, centre.y - size.y / 2, centre.z});
    return {a.x, a.y, b.x, b.y};
}

// What is drawn of a renderer (the sprites of the scene have their pivot in the middle).
Box drawn(const engine::SpriteRenderer& r) {
    const engine::Vec3 s = r.transform().lossy_scale();
    const engine::Vec2 size = r.sprite()->world_size();
    return on_screen(r.transform().position(), {size.x * std::abs(s.x), size.y * std::abs(s.y)});
}

// The band at the bottom that a smart banner takes on this screen, in pixels from the top.
float banner_top() {
    const float dp = static_cast<float>(engine::Screen::height()) / sdk::mobile_ads::density;
    const float banner_dp = dp <= 400 ? 32 : dp <= 720 ? 50 : 90;
    return static_cast<float>(engine::Screen::height()) - banner_dp * sdk::mobile_ads::density;
}

class LayoutTest : public ::testing::TestWithParam<Size> {
  protected:
    void SetUp() override {
        engine::Screen::set_size(GetParam().w, GetParam().h);
        ASSERT_TRUE(shell_test::load_shipped_scene(h));
        h.frames(2);
        view = h.scene.find_component<C_View>();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        engine::Screen::set_size(720, 1280);
        shell_test::clear_shipped_scene();
    }

    // The buttons shown now: none overlaps another, each lies on the screen above the banner, and a ray
    // through the middle of its picture finds it.
    void check_buttons(const std::string& where, size_t expected) {
        const float W = static_cast<float>(engine::Screen::width());
        const float banner = banner_top();
        std::vector<std::pair<const C_Button*, Box>> shown;
        for (C_Button* b : h.scene.find_components<C_Button>(true))
            if (b->active_in_hierarchy())
                shown.emplace_back(b, drawn(*b->get_component<engine::SpriteRenderer>()));
        EXPECT_EQ(shown.size(), expected) << where;
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto& [button, box] = shown[i];
            const std::string name = where + " " + button->object().name();
            EXPECT_TRUE(box.inside(W, banner)) << name << " " << box << " on " << W << "x" << banner;
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(box.overlaps(shown[j].second))
                    << name << " " << box << " overlaps " << shown[j].first->object().name() << " "
                    << shown[j].second;
            const engine::Ray ray = engine::Camera::main()->screen_to_ray(box.centre());
            auto hit = engine::Physics::raycast(ray, 25);
            ASSERT_TRUE(hit) << name;
            EXPECT_EQ(&hit->collider->object(), &button->object())
                << name << ": a tap at its middle reaches " << hit->collider->object().path();
        }
    }

    // The selected level's gates, and a mob waiting at each start point, wholly on the screen above the
    // banner and below nothing of the menu.
    void check_round(int level) {
        const float W = static_cast<float>(engine::Screen::width());
        const float banner = banner_top();
        const std::string where = "level " + std::to_string(level);
        C_Loca& loca = *C_Locas::mm_locas.at(static_cast<size_t>(level));
        ASSERT_TRUE(loca.object().active_in_hierarchy()) << where;
        for (C_PointEnd* gate : loca.mmh_pointEnd) {
            const Box box = drawn(*gate->get_component<engine::SpriteRenderer>());
            EXPECT_TRUE(box.inside(W, banner)) << where << " " << gate->object().name() << " " << box;
        }
        // The bar along the top: on the screen, clear of every gate.
        engine::SceneObject* bar = h.scene.find_path("Game/Hud/bar");
        ASSERT_TRUE(bar && bar->active_in_hierarchy()) << where;
        const Box hud = drawn(*bar->get_component<engine::SpriteRenderer>());
        EXPECT_TRUE(hud.inside(W, banner)) << where << " bar " << hud;
        for (C_PointEnd* gate : loca.mmh_pointEnd)
            EXPECT_FALSE(hud.overlaps(drawn(*gate->get_component<engine::SpriteRenderer>())))
                << where << " bar over " << gate->object().name();
        // The pause button in the top corner: on the screen, clear of the bar and of every gate.
        engine::SceneObject* pause = h.scene.find_path("Game/Pause/edge/goPause");
        ASSERT_TRUE(pause && pause->active_in_hierarchy()) << where;
        const Box button = drawn(*pause->get_component<engine::SpriteRenderer>());
        EXPECT_TRUE(button.inside(W, banner)) << where << " pause " << button;
        EXPECT_FALSE(button.overlaps(hud)) << where << " pause " << button << " over the bar " << hud;
        for (C_PointEnd* gate : loca.mmh_pointEnd)
            EXPECT_FALSE(button.overlaps(drawn(*gate->get_component<engine::SpriteRenderer>())))
                << where << " pause over " << gate->object().name();
        const engine::Vec2 mob = C_Mobs::mm_mobs.at(0)->mh_spRenIcon->sprite()->world_size();
        for (size_t i = 0; i < loca.mmh_pointStart.size(); ++i) {
            const engine::Vec3 p = loca.mmh_pointStart[i]->position();
            const Box waiting = on_screen(p, mob);
            const Box walk_in = on_screen({p.x, 1.08f, p.z}, mob);
            EXPECT_TRUE(waiting.inside(W, banner)) << where << " start " << i << " " << waiting;
            EXPECT_TRUE(walk_in.inside(W, banner)) << where << " walk-in " << i << " " << walk_in;
        }
    }

    shell_test::LogLines log;
    shell_test::Harness h;
    C_View* view = nullptr;
};

TEST_P(LayoutTest, MenuRoundsAndPanelFitTheScreen) {
    // Every level with a two-digit best: each badge on the screen, over its own button only, and clear of
    // the title.
    for (int k = 0; k < 6; ++k) engine::Prefs::set_int(C_Finish::f_KeyLevelBest(k), 88);
    ++C_Finish::m_bestsChanged;
    h.frame();
    check_buttons("menu", 9);
    {
        const float W = static_cast<float>(engine::Screen::width());
        const Box title = drawn(*h.scene.find_path("Menu/title")->get_component<engine::SpriteRenderer>());
        for (int k = 0; k < 6; ++k) {
            const std::string name = "goLev_" + std::to_string(k);
            engine::SceneObject* badge = h.scene.find_path("Menu/" + name + "/best");
            ASSERT_TRUE(badge && badge->active_in_hierarchy()) << name;
            const Box b = drawn(*badge->get_component<engine::SpriteRenderer>());
            EXPECT_TRUE(b.inside(W, banner_top())) << name << " badge " << b;
            EXPECT_FALSE(b.overlaps(title)) << name << " badge under the title";
            for (C_Button* other : h.scene.find_components<C_Button>(true))
                if (other->active_in_hierarchy() && other->object().name() != name) {
                    EXPECT_FALSE(b.overlaps(drawn(*other->get_component<engine::SpriteRenderer>())))
                        << name << " badge over " << other->object().name();
                }
            for (int i = 0; i < 2; ++i) {
                auto* digit = h.scene.find_path("Menu/" + name + "/best/digit_" + std::to_string(i))
                                  ->get_component<engine::SpriteRenderer>();
                ASSERT_NE(digit->sprite(), nullptr);
                const Box d = drawn(*digit);
                EXPECT_TRUE(d.x0 >= b.x0 && d.x1 <= b.x1 && d.y0 >= b.y0 && d.y1 <= b.y1)
                    << name << " digit " << i << " " << d << " outside its badge " << b;
            }
        }
    }
    const Box title = drawn(*h.scene.find_path("Menu/title")->get_component<engine::SpriteRenderer>());
    EXPECT_TRUE(title.inside(static_cast<float>(engine::Screen::width()), banner_top())) << "title " << title;
    for (C_Button* b : h.scene.find_components<C_Button>(true)) {
        if (!b->active_in_hierarchy()) continue;
        EXPECT_FALSE(title.overlaps(drawn(*b->get_component<engine::SpriteRenderer>())))
            << "the title over " << b->object().name();
    }
    for (int k = 0; k < 6; ++k) {
        C_Locas::f_SetLocaActive(k);
        view->OnNextScena(C_Enums::Scena::game);
        h.frame();
        check_round(k);
        check_buttons("level " + std::to_string(k), 1);
        if (k < 5) view->OnNextScena(C_Enums::Scena::menu);
    }
    // The pause panel over the last level: on the screen, its three buttons taking their taps.
    C_Pause* pause = h.scene.find_component<C_Pause>();
    ASSERT_NE(pause, nullptr);
    pause->f_Open();
    h.frame();
    const Box pausePanel =
        drawn(*h.scene.find_path("Game/Pause/Panel/bg")->get_component<engine::SpriteRenderer>());
    EXPECT_TRUE(pausePanel.inside(static_cast<float>(engine::Screen::width()), banner_top())) << pausePanel;
    check_buttons("pause", 3);
    pause->f_Close();
    h.frame();
    // The panel over the last level, grown to its full size.
    C_Finish* finish = h.scene.find_component<C_Finish>();
    ASSERT_NE(finish, nullptr);
    finish->f_FinishShow();
    h.frames(90);
    const Box panel = drawn(*finish->mh_transFinish_bg->object().get_component<engine::SpriteRenderer>());
    EXPECT_TRUE(panel.inside(static_cast<float>(engine::Screen::width()), banner_top())) << panel;
    check_buttons("panel", 2);
    EXPECT_EQ(log.count(engine::LogLevel::error), 0) << (log.lines.empty() ? "" : log.lines.back().second);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutTest,
                         ::testing::Values(Size{720, 1280, "9:16"}, Size{1080, 1920, "9:16"},
                                           Size{480, 960, "9:18"}, Size{1080, 2160, "9:18"},
                                           Size{720, 1560, "9:19.5"}, Size{1080, 2340, "9:19.5"},
                                           Size{720, 1600, "9:20"}, Size{1080, 2400, "9:20"},
                                           Size{1440, 3200, "9:20"}, Size{1080, 2520, "9:21"},
                                           Size{768, 1024, "3:4"}, Size{1536, 2048, "3:4"},
                                           Size{800, 1280, "10:16"}, Size{1600, 2560, "10:16"}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
