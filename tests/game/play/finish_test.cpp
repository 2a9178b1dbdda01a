// SPDX-License-Identifier: MIT
// The finish panel: digits, the best result in prefs, and the growth of the background.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "game/autoplay/autoplay.hpp"
#include "play_world.hpp"
#include "tests/engine/engine_test_support.hpp"
#include "tests/support/test_dir.hpp"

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
// Every store this process opens from now on sleeps after each read: a process slowed by its device.
void slow_every_read(int ms) {
    static int delay_ms = 0;
    delay_ms = ms;
    auto on_open = [](sqlite3* db, char**, const sqlite3_api_routines*) -> int {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_PROFILE,
            [](unsigned, void*, void* stmt, void*) -> int {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
                if (sql && std::string_view(sql).starts_with("SELECT")) ::usleep(delay_ms * 1000);
                return 0;
            },
            nullptr);
        return SQLITE_OK;
    };
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(+on_open));
}

// Closes a round with `result` in a child process on the store in `dir`, once `go` can be read.
pid_t close_round_in_child(World& w, const std::filesystem::path& dir, int result, const int go[2],
                           int slow_ms) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::close(go[1]);
    if (slow_ms) slow_every_read(slow_ms);
    int code = engine::Prefs::open(dir) ? 0 : 3;
    char c;
    if (::read(go[0], &c, 1) < 0) code = 4;
    C_Finish::m_countMobsEnd = result;
    w.finish->f_FinishShow();
    engine::Prefs::close();
    ::_exit(code);
}
}  // namespace

// Two game processes on one data folder (an app and its widget) close their rounds at the same moment, one
// of them slowed by 40 ms on every read: the best result is that of the better round every time.
TEST(Finish, TwoProcessesOnOneStoreNeverLowerTheBest) {
    World w;
    const test_support::TestDir folder;
    const std::filesystem::path& dir = folder.path();
    const int pairs = 200, at_once = 5;  // pairs run side by side, each on its own folder
    int lowered = 0;
    for (int i = 0; i < pairs; i += at_once) {
        std::vector<pid_t> children;
        for (int k = 0; k < at_once; ++k) {
            std::filesystem::remove_all(dir / std::to_string(k));
            std::filesystem::create_directories(dir / std::to_string(k));
        }
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        for (int k = 0; k < at_once; ++k) {
            children.push_back(close_round_in_child(w, dir / std::to_string(k), 7, go, 40));
            children.push_back(close_round_in_child(w, dir / std::to_string(k), 16, go, 0));
        }
        ::close(go[1]);  // every child reads the end of the pipe at once
        ::close(go[0]);
        for (pid_t p : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(p, &status, 0), p);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        }
        for (int k = 0; k < at_once; ++k) {
            ASSERT_TRUE(engine::Prefs::open(dir / std::to_string(k)));
            if (engine::Prefs::get_int("res") != 16) ++lowered;
            engine::Prefs::close();
        }
    }
    std::cout << pairs << " pairs of closes, best lowered in " << lowered << "\n";
    EXPECT_EQ(lowered, 0);
}

// A full disk or a store that refuses writes: the panel and its summary line still show the best the player
// has made, the round just made when it beats the stored one and the stored one when it does not (never a
// best below either), and the failed write is said.
TEST(Finish, ARefusedWriteStillShowsTheBestMadeAndSaysSo) {
    struct Case {
        int stored, round;
        std::vector<int> bestShown;  // units, tens, hundreds
        const char* summary;
    };
    for (const Case& c :
         {Case{5, 16, {6, 1, -1}, "result=16 best=16 "}, Case{20, 16, {0, 2, -1}, "result=16 best=20 "}}) {
        SCOPED_TRACE(c.stored);
        World w;
        engine::testing::LogCapture log;
        const test_support::TestDir folder;
        const std::filesystem::path dir = folder / "data";
        ASSERT_TRUE(engine::Prefs::open(dir));
        engine::Prefs::set_int("res", c.stored);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               "CREATE TRIGGER full_i BEFORE INSERT ON prefs BEGIN SELECT RAISE(FAIL, 'disk "
                               "full'); END; CREATE TRIGGER full_u BEFORE UPDATE ON prefs BEGIN SELECT "
                               "RAISE(FAIL, 'disk full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);

        C_Finish::m_countMobsEnd = c.round;
        w.finish->f_FinishShow();
        EXPECT_EQ(digits(*w.finish, w.finish->mm_spRenBest), c.bestShown);
        EXPECT_TRUE(log.contains(engine::LogLevel::warning,
                                 "the best result " +
                                     std::to_string(c.stored > c.round ? c.stored : c.round) +
                                     " is shown but not stored"));
        std::string line = autoplay_summary_line(2, 100, 1.0);
        EXPECT_NE(line.find(c.summary), std::string::npos) << line;
        EXPECT_NE(line.find("best_saved=no"), std::string::npos) << line;
        EXPECT_TRUE(log.contains(engine::LogLevel::warning, "the best result of level"));
        EXPECT_NE(line.find(" level_saved=no"), std::string::npos) << line;
        engine::Prefs::close();
        C_Finish::m_bestSaved = true;
        C_Finish::m_levelBestSaved = true;
    }
}

TEST(Finish, DigitsLeaveLeadingZerosEmpty) {
    struct Case {
        int value;
        std::vector<int> shown;  // units, tens, hundreds
    };
    World w;
    for (const Case& c :
         {Case{7, {7, -1, -1}}, Case{40, {0, 4, -1}}, Case{100, {0, 0, 1}}, Case{105, {5, 0, 1}},
          Case{0, {-1, -1, -1}}, Case{10, {0, 1, -1}}, Case{999, {9, 9, 9}}, Case{1, {1, -1, -1}},
          Case{11, {1, 1, -1}}, Case{101, {1, 0, 1}}, Case{123, {3, 2, 1}}, Case{68, {8, 6, -1}},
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

// The background waits 0.13 s: at 100 frames a second it is still at scale 0 after 12 frames and follows
// the curve from the 13th on.
TEST(Finish, TheGrowthBeginsAfterExactly013Seconds) {
    World w;
    C_Finish::m_countMobsEnd = 3;
    w.finish->f_FinishShow();
    w.steps(12, 0.01f);
    EXPECT_EQ(w.finish->mh_transFinish_bg->local_scale().x, 0) << "at 0.12 s";
    w.steps(1, 0.01f);
    EXPECT_GT(w.finish->mh_transFinish_bg->local_scale().x, 0) << "at 0.13 s";
    w.finish->f_FinishHide();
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

// Each level keeps its own best under a key of its own beside "res", which stays the best over all levels; a
// store from before the level keys reads 0 for them. A round that raises either is a new best.
TEST(Finish, EachLevelKeepsItsOwnBestBesideTheOneOverAllLevels) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> stored;  // before the close
        int level, round;
        int res, levelBest;  // stored after the close
        bool newBest;
    };
    const std::vector<Case> cases = {
        {"empty store", {}, 0, 5, 5, 5, true},
        {"old store without level keys", {{"res", 12}}, 2, 7, 12, 7, true},
        {"equal to both", {{"res", 12}, {"res_2", 7}}, 2, 7, 12, 7, false},
        {"below both", {{"res", 12}, {"res_2", 7}}, 2, 6, 12, 7, false},
        {"raises the level only", {{"res", 12}, {"res_2", 7}}, 2, 9, 12, 9, true},
        {"raises both", {{"res", 12}, {"res_2", 7}}, 2, 14, 14, 14, true},
        {"another level's key is not this one's", {{"res", 5}, {"res_0", 5}}, 1, 3, 5, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        for (auto& [key, value] : c.stored) engine::Prefs::set_int(key, value);
        C_Locas::m_locaSel = c.level;
        C_Finish::m_countMobsEnd = c.round;
        w.finish->f_FinishShow();
        EXPECT_EQ(engine::Prefs::get_int("res"), c.res);
        EXPECT_EQ(C_Finish::f_LevelBest(c.level), c.levelBest);
        EXPECT_EQ(engine::Prefs::get_int(C_Finish::f_KeyLevelBest(c.level)), c.levelBest);
        EXPECT_EQ(C_Finish::m_newBest, c.newBest);
        for (auto& [key, value] : c.stored)
            if (key != "res" && key != C_Finish::f_KeyLevelBest(c.level)) {
                EXPECT_EQ(engine::Prefs::get_int(key), value) << key;
            }
        w.finish->f_FinishHide();
    }
    C_Locas::m_locaSel = 0;
}
