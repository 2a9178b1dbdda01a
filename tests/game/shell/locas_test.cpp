/*
 * Checks how C_Locas turns the scene objects tagged "l" into its list of levels, then shows, hides
 * and selects among them. Each test builds its levels first and then calls f_Init, because the
 * other calls work on the list that f_Init fills. The list and the selected index are statics that
 * outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/shell/C_Locas.hpp"
#include "tests/game/shell/shell_harness.hpp"

namespace {

class LocasTest : public ::testing::Test {
  protected:
    void SetUp() override { C_Locas::m_locaSel = 0; }
    void TearDown() override {
        // The list points at components of a scene that is destroyed after TearDown, so it is
        // emptied here to leave no stale pointers for the next test.
        C_Locas::mm_locas.clear();
        C_Locas::m_locaSel = 0;
    }

    // Level objects tagged "l" under a common root, created in the order given.
    std::vector<engine::SceneObject*> levels(const std::vector<std::string>& names, bool with_loca = true) {
        std::vector<engine::SceneObject*> out;
        h.build([&] {
            auto* root = h.make("Levels");
            for (auto& n : names) {
                auto* o = h.make(n, root, "l");
                if (with_loca) o->add_component<C_Loca>();
                out.push_back(o);
            }
        });
        return out;
    }

    shell_test::Harness h;
};

TEST_F(LocasTest, LevelsFoundInAnyOrderLandAtTheirNumberAndAreHidden) {
    auto objs = levels({"2", "0", "3", "1"});
    C_Locas::f_Init();
    ASSERT_EQ(C_Locas::mm_locas.size(), 4u);
    // The index has to come from the name, not from the order of creation: "2" is made first yet
    // belongs at index 2.
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(C_Locas::mm_locas[k], nullptr);
        EXPECT_EQ(C_Locas::mm_locas[k]->object().name(), std::to_string(k));
    }
    for (auto* o : objs) EXPECT_FALSE(o->active_self());
}

TEST_F(LocasTest, InitKeepsTheSelection) {
    levels({"0", "1", "2"});
    // Differs from the 0 that SetUp leaves, so a reset inside f_Init would show.
    C_Locas::m_locaSel = 2;
    C_Locas::f_Init();
    EXPECT_EQ(C_Locas::m_locaSel, 2);
    EXPECT_EQ(C_Locas::f_GetLocaActive(), C_Locas::mm_locas[2]);
}

TEST_F(LocasTest, ALevelNotNamedWithItsNumberStopsInitAtIt) {
    struct Case {
        std::vector<std::string> names;
        std::string culprit;
    };
    // A parser that stops at the first bad character would read "1a" as 1, which is in range for
    // two levels, so the whole name has to be checked.
    const std::vector<Case> cases = {
        {{"0", "x", "1"}, "Levels/x"},  // not a number
        {{"0", "1", "9"}, "Levels/9"},  // outside 0 .. n-1
        {{"0", "-1"}, "Levels/-1"},     // negative
        {{"1a", "0"}, "Levels/1a"},     // trailing text
        {{"0", " 1"}, "Levels/ 1"},     // leading space
    };
    for (auto& c : cases) {
        // Constructing a harness makes its scene the current one, so f_Init finds this case's
        // levels and not those of an earlier case.
        shell_test::Harness local;
        local.build([&] {
            auto* root = local.make("Levels");
            for (auto& n : c.names) local.make(n, root, "l")->add_component<C_Loca>();
        });
        try {
            C_Locas::f_Init();
            ADD_FAILURE() << c.culprit << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.culprit), std::string::npos) << e.what();
        }
    }
}

TEST_F(LocasTest, TwoLevelsWithOneNumberOrALevelWithoutItsComponentAreFaults) {
    // Both names are in range for two levels, but they claim index 0 twice and leave index 1
    // without a level.
    levels({"0", "0"});
    EXPECT_THROW(C_Locas::f_Init(), std::runtime_error);

    shell_test::Harness other;
    // For a single level 7 is out of range too, yet the message has to mention the component.
    other.build([&] { other.make("7", nullptr, "l"); });
    try {
        C_Locas::f_Init();
        ADD_FAILURE() << "a level without C_Loca was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'7'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("C_Loca"), std::string::npos) << e.what();
    }
}

// After a fault the registry holds no level: showing, hiding and selecting fail with an error, not through an
// empty entry.
TEST_F(LocasTest, AFailedInitLeavesNoEmptyLevelToCallThrough) {
    h.build([&] {
        auto* root = h.make("Levels");
        h.make("1", root, "l");  // found first, without its component
        h.make("0", root, "l")->add_component<C_Loca>();
    });
    EXPECT_THROW(C_Locas::f_Init(), std::runtime_error);
    EXPECT_THROW(C_Locas::f_Show(), std::runtime_error);
    EXPECT_THROW(C_Locas::f_Hide(), std::runtime_error);
    EXPECT_THROW(C_Locas::f_SetLocaActive(0), std::runtime_error);
}

TEST_F(LocasTest, SelectingHidesTheOldLevelAndShowsNothingUntilShow) {
    auto objs = levels({"0", "1", "2"});
    C_Locas::f_Init();
    C_Locas::f_Show();
    EXPECT_TRUE(objs[0]->active_self());

    // Level 0 was visible and level 2 must not appear yet: selecting only hides, and the next
    // f_Show reveals the new choice.
    C_Locas::f_SetLocaActive(2);
    for (auto* o : objs) EXPECT_FALSE(o->active_self());
    C_Locas::f_Show();
    EXPECT_TRUE(objs[2]->active_self());

    // The level already selected is hidden too, and shown again by the next show.
    C_Locas::f_SetLocaActive(2);
    EXPECT_FALSE(objs[2]->active_self());
    C_Locas::f_Show();
    EXPECT_TRUE(objs[2]->active_self());
    C_Locas::f_Hide();
    EXPECT_FALSE(objs[2]->active_self());
}

}  // namespace
