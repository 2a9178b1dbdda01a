#include <gtest/gtest.h>

#include "ads/inspector/AdInspector.hpp"
#include "ads/report/AdsReport.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/input/input_layers.hpp"
#include "tests/ads/ads_test_support.hpp"

namespace {

using namespace ads_test;
using QiroSDKOnlyAdmob::AdInspector;

class AdInspectorTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        engine::InputLayers::clear();
        AdInspector::install_input_layer();
        AdInspector::set_open(false);
        ads::begin_run_report();
        inspector = scene.create_object("inspector")->add_component<AdInspector>();
    }
    void TearDown() override {
        AdInspector::set_open(false);
        engine::InputLayers::clear();
        ads::end_run_report();
        AdsFixture::TearDown();
    }
    // One frame with this input, routed over the layers as the frame loop does, and the panel's GUI pass.
    void frame_with(engine::InputState in) {
        engine::InputLayers::route(in);
        frame();
        inspector->on_gui();
    }
    static engine::InputState held(float x, float y, bool down = false) {
        engine::InputState s;
        s.pointer_held = true;
        s.pointer_down = down;
        s.pointer_position = {x, y};
        return s;
    }
    AdInspector* inspector = nullptr;
};

// A press held a second in the top-left corner opens the panel, once per press; a shorter one, or one
// elsewhere, does not. The key opens and closes it too.
TEST_F(AdInspectorTest, ALongPressInTheCornerOrTheKeyOpensIt) {
    struct Case {
        const char* name;
        float x, y;
        double seconds;
        bool opens;
    };
    for (const auto& c : {Case{"short press in the corner", 10, 10, 0.5, false},
                          Case{"long press elsewhere", 300, 600, 1.5, false},
                          Case{"long press in the corner", 10, 10, 1.2, true},
                          Case{"held on and on: once", 20, 30, 3.5, true}}) {
        AdInspector::set_open(false);
        frame_with(held(c.x, c.y, true));
        for (double t = 0; t < c.seconds; t += 1.0 / 60) frame_with(held(c.x, c.y));
        frame_with({});
        EXPECT_EQ(AdInspector::open(), c.opens) << c.name;
    }
    engine::InputState key;
    key.inspector_key_down = true;
    frame_with(key);
    EXPECT_FALSE(AdInspector::open());
    frame_with(key);
    EXPECT_TRUE(AdInspector::open());
    EXPECT_FALSE(engine::AppPause::paused()) << "the game goes on under the panel";
}

// While open, a press on the panel is the panel's; below it the game gets its presses as before.
TEST_F(AdInspectorTest, APressOnThePanelIsItsOwnAndTheRestIsTheGames) {
    start();
    run(1.1);
    AdInspector::set_open(true);
    inspector->on_gui();  // drawn once: the panel knows its size
    frame_with(held(200, 40, true));
    EXPECT_FALSE(engine::Input::get_pointer_down()) << "on the panel";
    frame_with({});
    frame_with(held(200, 1200, true));
    EXPECT_TRUE(engine::Input::get_pointer_down()) << "below the panel";
}

// Open, the panel is on top: Back closes it and goes no further; closed, Back is the game's again.
TEST_F(AdInspectorTest, BackClosesTheOpenPanelFirst) {
    engine::InputState back;
    back.escape_down = true;
    AdInspector::set_open(true);
    frame_with(back);
    EXPECT_FALSE(AdInspector::open());
    EXPECT_FALSE(engine::Input::get_key_down(engine::KeyCode::escape)) << "the game did not see it";
    frame_with({});
    frame_with(back);
    EXPECT_TRUE(engine::Input::get_key_down(engine::KeyCode::escape));
    EXPECT_FALSE(AdInspector::open());
}

// What it shows: per tier the unit, its status and figures, with the last error and its code; the banner's
// state; the last events.
TEST_F(AdInspectorTest, ItShowsEachTierAndTheLastEvents) {
    sdk::mobile_ads::Simulation::configure(
        {{"units", {{"b2", {{"fail", "No Fill"}, {"latency", 0.5}}}, {"*", {{"latency", 0.5}}}}}});
    start();
    run(1.2);
    facade->BannerHide();
    auto lines = AdInspector::lines();
    auto has = [&](const std::string& part) {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("BANNER  wanted no  on screen no")) << lines[1];
    EXPECT_TRUE(has("failed  L1 F0 X1 S0  No Fill (4)"));
    EXPECT_TRUE(has("ready   L1 F1 X0 S1  -  *active"));
    EXPECT_TRUE(has("LAST 10 AD EVENTS")) << "all there were";
    EXPECT_TRUE(has("banner hide b1"));
}

}  // namespace
