/*
 * Checks the button layout of the GuiExample panel and the lines it logs for popup and reward
 * answers. Each test gets a new panel on its own scene. The layout tests set the screen size, call
 * ComputeLayout and then read ButtonRect, in that order, because the rectangles are fixed by
 * ComputeLayout. The answer test calls the panel's callbacks directly and compares the captured
 * log.
 */
#include <gtest/gtest.h>

#include "ads/plugin/main/GuiExample.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/screen.hpp"
#include "tests/ads/plugin/capture.hpp"

using QiroPlugin::Main::GuiExample;

namespace {

class GuiExampleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene.make_current();
        panel = scene.create_object("GuiExample")->add_component<GuiExample>();
    }
    // The screen size is shared by the whole process, so it is set back for the tests that follow.
    void TearDown() override { engine::Screen::set_size(720, 1280); }
    engine::Scene scene;
    GuiExample* panel = nullptr;
    plugin_test::LogCapture log;
};

struct Placed {
    const char* label;
    engine::Rect rect;
};

}  // namespace

TEST_F(GuiExampleTest, FourteenButtonsOnA480By960Screen) {
    // 480 / 6 gives W = 80 and 960 / 6 gives H = 160. TryQuit in column 5, row 4 is therefore at x
    // = 5 * 80 = 400 and y = 4 * 160 - 80 = 560.
    engine::Screen::set_size(480, 960);
    panel->ComputeLayout();
    // W = 80, H = 160, S = 80: column c at c*W, row r at r*H - S.
    const Placed expected[] = {
        {"Rate", {0, 80, 80, 160}},        {"Site", {0, 240, 80, 160}},
        {"MoreGames", {0, 400, 80, 160}},  {"b_Show", {80, 80, 80, 160}},
        {"b_Hide", {80, 240, 80, 160}},    {"i_Show", {160, 80, 80, 160}},
        {"r_Show", {240, 80, 80, 160}},    {"r_ig_Show", {240, 240, 80, 160}},
        {"toast", {320, 80, 80, 160}},     {"popups_1", {320, 240, 80, 160}},
        {"popups_2", {320, 400, 80, 160}}, {"popups _3", {320, 560, 80, 160}},
        {"TryQuit", {400, 560, 80, 160}},  {"Quit", {400, 720, 80, 160}},
    };
    // The table is in button index order and needs one entry for each of the kButtons indices.
    for (int i = 0; i < GuiExample::kButtons; ++i) {
        const char* label = nullptr;
        EXPECT_EQ(panel->ButtonRect(i, &label), expected[i].rect) << i;
        EXPECT_STREQ(label, expected[i].label);
    }
}

TEST_F(GuiExampleTest, SizesAreIntegerDivisionsOfTheScreen) {
    engine::Screen::set_size(1000, 1000);
    panel->ComputeLayout();
    // W = 166, H = 166, S = 83.
    EXPECT_EQ(panel->ButtonRect(0), (engine::Rect{0, 83, 166, 166}));
    // The last button is in column 5, row 5: x = 5 * 166 = 830 and y = 5 * 166 - 83 = 747. The
    // fraction of 1000 / 6 is dropped before multiplying, so it does not build up across the
    // columns.
    EXPECT_EQ(panel->ButtonRect(13), (engine::Rect{830, 747, 166, 166}));
    // Set once: a later resize does not move the buttons.
    engine::Screen::set_size(480, 960);
    EXPECT_EQ(panel->ButtonRect(13), (engine::Rect{830, 747, 166, 166}));
}

TEST_F(GuiExampleTest, AnswerLines) {
    using engine::LogLevel;
    struct Case {
        int code;
        std::vector<std::pair<LogLevel, std::string>> lines;
    } cases[] = {
        {-99, {{LogLevel::error, "OnPopupsShow pressed the button \"Cancel\""}}},
        {-1, {{LogLevel::error, "OnPopupsShow pressed the button \"Esc\""}}},
        {-100, {{LogLevel::error, "OnPopupsShow pressed the button \"Esc\""}}},
        {0, {{LogLevel::error, "OnPopupsShow pressed the button \"Latter\""}}},
        {1, {{LogLevel::error, "OnPopupsShow pressed the button \"Yes\""}}},
        {2, {}},
        {5, {}},
    };
    for (const auto& c : cases) {
        log.clear();
        // Codes -1 and -100 both read as "Esc", and 2 and 5 log nothing. The popup's name does not
        // appear in the line.
        panel->OnPopupsShow("Test popup", c.code);
        EXPECT_EQ(log.lines, c.lines) << c.code;
    }

    log.clear();
    panel->OnRewarded(true, "keyTest", "valueTest");
    panel->OnRewarded(false, "keyTest", "valueTest");
    // Empty keys and values are still printed, leaving nothing after each equals sign.
    panel->OnRewarded(false, "", "");
    EXPECT_EQ(log.lines, (std::vector<std::pair<LogLevel, std::string>>{
                             {LogLevel::info, "REWARDED FINISH -> key=keyTest value=valueTest"},
                             {LogLevel::info, "NOT SHOW REWARDED -> key=keyTest value=valueTest"},
                             {LogLevel::info, "NOT SHOW REWARDED -> key= value="}}));
}
