#include "engine/app/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "engine/core/threads.hpp"
#include "tests/engine/engine_test_support.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::path(MOBGATES_BINARY_DIR) / "test_data" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Prefs::close();
        fs::remove_all(dir);
    }
    std::vector<fs::path> damaged_files() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("prefs.sqlite.damaged-")) out.push_back(e.path());
        return out;
    }
    testing::LogCapture log;
    fs::path dir;
};

TEST_F(PrefsTest, ValuesPersistAcrossReopenWithTheirTypes) {
    testing::TraceCapture trace;
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_FALSE(Prefs::has_key("res"));
    EXPECT_EQ(Prefs::get_int("res", -1), -1);
    Prefs::set_int("res", 15);
    Prefs::set_float("vol", 0.25f);
    Prefs::set_string("name", "it's \"quoted\"");
    Prefs::set_int("gone", 1);
    Prefs::delete_key("gone");
    Prefs::close();

    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_TRUE(Prefs::has_key("res"));
    EXPECT_EQ(Prefs::get_int("res"), 15);
    EXPECT_FLOAT_EQ(Prefs::get_float("vol"), 0.25f);
    EXPECT_EQ(Prefs::get_string("name"), "it's \"quoted\"");
    EXPECT_FALSE(Prefs::has_key("gone"));
    EXPECT_EQ(Prefs::get_float("res", 9.0f), 9.0f);  // an int is not read as a float
    auto lines = trace.of_kind("prefs");
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0]["key"], "res");
    EXPECT_EQ(lines[0]["value"], 15);
    EXPECT_TRUE(damaged_files().empty());
}

TEST_F(PrefsTest, DamagedFileIsSetAsideAndReplaced) {
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"not a database", std::string("this is not a database at all, just text") + std::string(4096, 'x')},
        {"truncated header", std::string("SQLite format 3\0", 16) + std::string(100, '\xff')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.lines.clear();
        std::ofstream(dir / "prefs.sqlite", std::ios::binary) << c.content;
        Prefs::open(dir);
        EXPECT_TRUE(log.contains(LogLevel::error, "is damaged"));
        ASSERT_EQ(damaged_files().size(), 1u);
        // The game goes on with a fresh store, and it persists.
        Prefs::set_int("res", 3);
        Prefs::close();
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_EQ(Prefs::get_int("res"), 3);
        Prefs::close();
    }
}

TEST_F(PrefsTest, ForeignTableLayoutIsSetAside) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_TRUE(log.contains(LogLevel::error, "unexpected table layout"));
    EXPECT_EQ(damaged_files().size(), 1u);
    Prefs::set_int("k", 1);
    EXPECT_EQ(Prefs::get_int("k"), 1);
}

// A store whose own structure refuses the game's writes is set aside at open, and every value that can
// still be read goes into the fresh store first: the best result is never lower than before.
TEST_F(PrefsTest, AStoreThatRefusesWritesIsSetAsideWithItsValues) {
    constexpr const char* table =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
    constexpr const char* rows =
        "INSERT INTO prefs VALUES ('res', 0, 16); INSERT INTO prefs VALUES ('name', 2, 'ann');";
    struct Case {
        const char* name;
        std::string sql;
        const char* said;
        bool format_byte = false;  // byte 18 of the header: a file format newer than this library writes
    } cases[] = {
        {"no primary key (two rows of res)",
         "CREATE TABLE prefs (key TEXT NOT NULL, kind INTEGER NOT NULL, value);"
         "INSERT INTO prefs VALUES ('res', 0, 7);" +
             std::string(rows),
         "lost its primary key"},
        {"a trigger that aborts inserts",
         std::string(table) + rows +
             "CREATE TRIGGER t BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
         "refuses writes"},
        {"a trigger that aborts updates",
         std::string(table) + rows +
             "CREATE TRIGGER t BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
         "refuses writes"},
        {"a check that refuses a higher best",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value CHECK (value <= 16 "
         "OR kind <> 0));" +
             std::string(rows),
         "refuses writes"},
        {"a value column that turns numbers into text",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value TEXT);"
         "INSERT INTO prefs VALUES ('res', 0, 16); INSERT INTO prefs VALUES ('name', 2, 'ann');",
         "value column"},
        {"read-only file format", std::string(table) + rows, "refuses writes", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.lines.clear();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        if (c.format_byte) {
            std::fstream f(dir / "prefs.sqlite", std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(18);
            f.put(3);
        }
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_TRUE(log.contains(LogLevel::error, c.said));
        EXPECT_TRUE(log.contains(LogLevel::error, "best result 16"));
        EXPECT_EQ(damaged_files().size(), 1u);
        EXPECT_EQ(Prefs::get_int("res"), 16);
        EXPECT_EQ(Prefs::get_string("name"), "ann");
        EXPECT_EQ(Prefs::raise_int("res", 7), 16);
        EXPECT_EQ(Prefs::raise_int("res", 20), 20);
        Prefs::close();
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_EQ(Prefs::get_int("res"), 20);
        EXPECT_EQ(damaged_files().size(), 1u);  // the fresh store is sound
        Prefs::close();
    }
}

// Whatever an edited or damaged store holds under the best result, a higher result replaces it; the file
// itself is sound, so it stays where it is.
TEST_F(PrefsTest, RaiseIntRaisesOverAnyValueThatIsNotAValidInt) {
    struct Case {
        const char* name;
        const char* value;  // SQL
        int kind;
    } cases[] = {
        {"null", "NULL", 0},
        {"text", "'99'", 0},
        {"blob", "x'ff00'", 0},
        {"real", "1e300", 0},
        {"above 32 bits", "4294967301", 0},
        {"below 32 bits", "-4294967296", 0},
        {"a float kind", "99.0", 1},
        {"a string kind", "'99'", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
            "INSERT INTO prefs VALUES ('res', " +
            std::to_string(c.kind) + ", " + c.value + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_EQ(Prefs::get_int("res", -1), -1);
        EXPECT_EQ(Prefs::raise_int("res", 10), 10);
        EXPECT_EQ(Prefs::raise_int("res", 4), 10);
        EXPECT_EQ(Prefs::get_int("res", -1), 10);
        EXPECT_TRUE(damaged_files().empty());
        Prefs::close();
    }
}

// Opening a sound store writes nothing: the file is the same byte for byte and no journal is left.
TEST_F(PrefsTest, OpeningASoundStoreWritesNothing) {
    ASSERT_TRUE(Prefs::open(dir));
    Prefs::set_int("res", 12);
    Prefs::close();
    auto bytes = [&] {
        std::ifstream in(dir / "prefs.sqlite", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    const auto when = fs::last_write_time(dir / "prefs.sqlite");
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::get_int("res"), 12);
    Prefs::close();
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(fs::last_write_time(dir / "prefs.sqlite"), when);
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite-journal"));
}

// Another process in the middle of a write is waited for: the store is neither set aside nor replaced by
// memory.
TEST_F(PrefsTest, AStoreAnotherProcessIsWritingIsWaitedFor) {
    if constexpr (!engine::threads_available)
        GTEST_SKIP() << "needs another thread or process (none in this build)";
    ASSERT_TRUE(Prefs::open(dir));
    Prefs::set_int("res", 5);
    Prefs::close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE prefs SET value = 6 WHERE key = 'res'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::thread done([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    EXPECT_TRUE(Prefs::open(dir));
    done.join();
    sqlite3_close(other);
    EXPECT_EQ(Prefs::get_int("res"), 6);
    EXPECT_EQ(Prefs::raise_int("res", 8), 8);
    EXPECT_TRUE(damaged_files().empty());
}

// Several processes open one damaged store at once: one sets it aside and carries the best, the others wait
// for it and open the fresh store; no process plays on memory and the best is never lost.
TEST_F(PrefsTest, ProcessesOpeningADamagedStoreAtOnceKeepTheBest) {
    if constexpr (!engine::threads_available)
        GTEST_SKIP() << "needs another thread or process (none in this build)";
    constexpr int trials = 100;
    // The trials are about who opens and moves what, not about the disk: a memory file system where there is
    // one, so that six hundred openings do not wait on a disk's flushes.
    if (fs::is_directory("/dev/shm")) {
        fs::remove_all(dir);
        dir = fs::path("/dev/shm") / ("mobgates_prefs_trials_" + std::to_string(::getpid()));
    }
    for (int processes : {2, 4}) {
        int lost = 0, in_memory = 0, set_aside_twice = 0;
        for (int trial = 0; trial < trials; ++trial) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db,
                                   "CREATE TABLE prefs (key TEXT NOT NULL, kind INTEGER NOT NULL, value);"
                                   "INSERT INTO prefs VALUES ('res', 0, 16)",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
            std::vector<pid_t> children;
            for (int p = 0; p < processes; ++p) {
                pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    // Each raises a result below the best but the last, which raises above it.
                    const int32_t result = p == processes - 1 ? 17 + trial % 3 : 3 + p;
                    bool kept = Prefs::open(dir);
                    std::optional<int32_t> stored = Prefs::raise_int("res", result);
                    Prefs::close();
                    ::_exit(!kept ? 2 : !stored || *stored < std::max(result, 16) ? 3 : 0);
                }
                children.push_back(pid);
            }
            for (pid_t pid : children) {
                int status = 0;
                ::waitpid(pid, &status, 0);
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
                in_memory += code == 2;
                lost += code == 3 || code == 99;
            }
            ASSERT_TRUE(Prefs::open(dir));
            if (Prefs::get_int("res") != 17 + trial % 3) ++lost;
            Prefs::close();
            set_aside_twice += damaged_files().size() != 1;
        }
        std::printf(
            "%d processes on a damaged store, %d trials: best lost %d, in memory %d, set aside twice %d\n",
            processes, trials, lost, in_memory, set_aside_twice);
        EXPECT_EQ(lost, 0) << processes << " processes";
        EXPECT_EQ(in_memory, 0) << processes << " processes";
        EXPECT_EQ(set_aside_twice, 0) << processes << " processes";
    }
}

TEST_F(PrefsTest, RaiseIntOnlyRaisesAndTracesOnlyWrites) {
    testing::TraceCapture trace;
    ASSERT_TRUE(Prefs::open(dir));
    struct Step {
        int32_t value, stored;
        bool written;
    };
    for (const Step& s : {Step{7, 7, true}, Step{5, 7, false}, Step{7, 7, false}, Step{16, 16, true}}) {
        SCOPED_TRACE(s.value);
        trace.raw.clear();
        EXPECT_EQ(Prefs::raise_int("res", s.value), s.stored);
        EXPECT_EQ(Prefs::get_int("res"), s.stored);
        EXPECT_EQ(trace.of_kind("prefs").size(), s.written ? 1u : 0u);
    }
    // A value of another type under the key counts as lower, and the key becomes an int.
    Prefs::set_string("res", "999");
    EXPECT_EQ(Prefs::raise_int("res", 3), 3);
    EXPECT_EQ(Prefs::get_int("res", -1), 3);
    EXPECT_EQ(Prefs::get_string("res", "none"), "none");
}

TEST_F(PrefsTest, AWriteOfAnotherTypeReplacesTheType) {
    ASSERT_TRUE(Prefs::open(dir));
    Prefs::set_int("k", 4);
    Prefs::set_float("k", 2.5f);
    EXPECT_EQ(Prefs::get_int("k", -1), -1);
    EXPECT_FLOAT_EQ(Prefs::get_float("k", -1), 2.5f);
    Prefs::set_string("k", "s");
    EXPECT_FLOAT_EQ(Prefs::get_float("k", -1), -1);
    EXPECT_EQ(Prefs::get_string("k"), "s");
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::get_string("k"), "s");
}

TEST_F(PrefsTest, AFailedWriteIsReportedAndRaiseSaysSo) {
    ASSERT_TRUE(Prefs::open(dir));
    Prefs::set_int("res", 5);
    // Another process (or a full disk) makes every write fail from now on.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  other,
                  "CREATE TRIGGER full_i BEFORE INSERT ON prefs BEGIN SELECT RAISE(FAIL, 'disk full'); END;"
                  "CREATE TRIGGER full_u BEFORE UPDATE ON prefs BEGIN SELECT RAISE(FAIL, 'disk full'); END",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    std::string error;
    EXPECT_EQ(Prefs::raise_int("res", 16, &error), std::nullopt);
    EXPECT_NE(error.find("disk full"), std::string::npos) << error;
    EXPECT_TRUE(log.contains(LogLevel::error, "cannot write 'res'"));
    EXPECT_EQ(Prefs::get_int("res"), 5);
}

TEST_F(PrefsTest, OpenSaysWhenItFallsBackToMemory) {
    std::ofstream(dir / "plain_file") << "x";
    EXPECT_FALSE(Prefs::open(dir / "plain_file" / "sub"));
    EXPECT_TRUE(log.contains(LogLevel::error, "keeping preferences in memory"));
    Prefs::set_int("res", 2);  // the run goes on
    EXPECT_EQ(Prefs::get_int("res"), 2);
    // A raise is shown for the run but said not to be kept.
    std::string error;
    EXPECT_EQ(Prefs::raise_int("res", 9, &error), std::nullopt);
    EXPECT_EQ(Prefs::get_int("res"), 9);
    EXPECT_NE(error.find("data folder cannot be made"), std::string::npos) << error;
}

// Damaged files set aside within one second keep distinct names: none overwrites another.
TEST_F(PrefsTest, EveryDamagedFileIsKept) {
    for (int i = 0; i < 3; ++i) {
        std::ofstream(dir / "prefs.sqlite", std::ios::binary) << "damaged " << i << std::string(600, 'x');
        Prefs::open(dir);
        Prefs::close();
    }
    auto files = damaged_files();
    ASSERT_EQ(files.size(), 3u);
    std::set<std::string> contents;
    for (auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string first;
        std::getline(in, first, 'x');
        contents.insert(first);
    }
    EXPECT_EQ(contents, (std::set<std::string>{"damaged 0", "damaged 1", "damaged 2"}));
}

TEST_F(PrefsTest, InMemoryWithoutADataDirectory) {
    ASSERT_TRUE(Prefs::open({}));
    Prefs::set_int("res", 4);
    EXPECT_EQ(Prefs::get_int("res"), 4);
    Prefs::close();
    ASSERT_TRUE(Prefs::open({}));
    EXPECT_FALSE(Prefs::has_key("res"));
}

}  // namespace
}  // namespace engine
