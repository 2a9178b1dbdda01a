// The finish panel: digits, the best result in prefs, and the growth of the background.
#include "play_world.hpp"

using namespace play_test;

namespace {
// Digit shown by each renderer (units, tens, hundreds); -1 for none.
std::vector<int> digits(const C_Finish& f, const std::vector<engine::SpriteRenderer*>& row) {
    std::vector<int> out;
    for (auto* r : row) {
        int d = -1;
        for (int k = 0; k < 10; ++k)
            if (r->sprite() == f.mm_numbers[k]) d = k;
        out.push_back(d);
    }
    return out;
}
}  // namespace

TEST(Finish, DigitsLeaveLeadingZerosEmpty) {
    struct Case {
        int value;
        std::vector<int> shown;  // units, tens, hundreds
    };
    World w;
    for (const Case& c :
         {Case{7, {7, -1, -1}}, Case{40, {0, 4, -1}}, Case{100, {0, 0, 1}}, Case{105, {5, 0, 1}},
          Case{0, {-1, -1, -1}}, Case{10, {0, 1, -1}}, Case{999, {9, 9, 9}},
          // Out of what three digits hold (a damaged store): the nearest end, no crash.
          Case{1234, {9, 9, 9}}, Case{-5, {-1, -1, -1}}}) {
        w.finish->f_SetNumber(w.finish->mm_spRenCur, c.value);
        EXPECT_EQ(digits(*w.finish, w.finish->mm_spRenCur), c.shown) << c.value;
    }
}

TEST(Finish, BestIsRaisedBeforeItIsDrawnAndNeverLowered) {
    struct Case {
        int round;
        int best;                    // stored after the close
        std::vector<int> bestShown;  // units, tens, hundreds
    };
    World w;
    engine::Prefs::delete_key("res");
    for (const Case& c : {Case{12, 12, {2, 1, -1}}, Case{7, 12, {2, 1, -1}}, Case{12, 12, {2, 1, -1}},
                          Case{15, 15, {5, 1, -1}}}) {
        C_Finish::m_countMobsEnd = c.round;
        w.finish->f_FinishShow();
        EXPECT_EQ(engine::Prefs::get_int("res"), c.best) << "round " << c.round;
        EXPECT_EQ(digits(*w.finish, w.finish->mm_spRenBest), c.bestShown) << "round " << c.round;
        w.finish->f_FinishHide();
    }
}

TEST(Finish, TheFirstCloseWritesTheKeyAndShowsTheResultInBothRows) {
    Trace trace;
    World w;
    engine::Prefs::delete_key("res");
    C_Finish::m_countMobsEnd = 9;
    w.finish->f_FinishShow();
    EXPECT_TRUE(engine::Prefs::has_key("res"));
    EXPECT_EQ(digits(*w.finish, w.finish->mm_spRenCur), (std::vector<int>{9, -1, -1}));
    EXPECT_EQ(digits(*w.finish, w.finish->mm_spRenBest), (std::vector<int>{9, -1, -1}));
    bool prefs = false;
    for (auto& e : trace.events)
        if (e["kind"] == "prefs" && e["key"] == "res" && e["value"] == 9) prefs = true;
    EXPECT_TRUE(prefs);
    // An equal round leaves the key unwritten.
    trace.clear();
    w.finish->f_FinishHide();
    w.finish->f_FinishShow();
    for (auto& e : trace.events) EXPECT_NE(e["kind"], "prefs");
}

TEST(Finish, GrowthWaitsThenFollowsTheCurveAndAHideStopsIt) {
    World w;
    const float dt = 1.0f / 60;
    C_Finish::m_countMobsEnd = 3;
    w.finish->f_FinishShow();
    EXPECT_TRUE(w.finish->mh_objFinish->active_self());
    EXPECT_EQ(w.finish->mh_transFinish_bg->local_scale(), (engine::Vec3{0, 0, 0}));
    w.steps(7);  // 0.117 s: still waiting
    EXPECT_EQ(w.finish->mh_transFinish_bg->local_scale().x, 0);
    w.steps(3);
    const float v = w.finish->mh_transFinish_bg->local_scale().x;
    EXPECT_GT(v, 0);
    EXPECT_EQ(w.finish->mh_transFinish_bg->local_scale().z, 1);
    w.finish->f_FinishHide();
    EXPECT_FALSE(w.finish->mh_objFinish->active_self());
    w.steps(10);
    EXPECT_EQ(w.finish->mh_transFinish_bg->local_scale().x, v) << "stopped where it was";
    // The last scale set is the curve at the first t of 1 or more.
    w.finish->mac_show = engine::Curve::linear(0, 0, 2, 2);
    w.finish->f_FinishShow();
    w.steps(120);
    const float last = w.finish->mh_transFinish_bg->local_scale().x;
    EXPECT_GE(last, 1.0f);
    EXPECT_LT(last, 1.0f + dt + 1e-4);
}
