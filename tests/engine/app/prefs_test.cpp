#include "engine/app/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "engine/core/threads.hpp"
#include "tests/engine/app/failing_vfs.hpp"
#include "tests/engine/engine_test_support.hpp"
#include "tests/support/test_dir.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = folder / "data";
        fs::create_directories(dir);
    }
    void TearDown() override {
        Prefs::close();
        fs::remove_all(dir);
    }
    std::vector<fs::path> damaged_files() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            // A set-aside file's journal goes with it under its name.
            if (n.starts_with("prefs.sqlite.damaged-") && !n.ends_with("-journal")) out.push_back(e.path());
        }
        return out;
    }
    // The seconds since 1970 in a set-aside file's name (`prefs.sqlite.damaged-<time>`, `-<n>` when one of
    // that second is there already), or -1 when the name does not carry them.
    static long long set_aside_time(const fs::path& file) {
        static const std::regex name(R"(prefs\.sqlite\.damaged-([0-9]+)(-[0-9]+)?)");
        std::smatch m;
        const std::string n = file.filename().string();
        return std::regex_match(n, m, name) ? std::stoll(m[1]) : -1;
    }
    static long long now_seconds() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // A store made by `sql` as another program (or an older game) left it.
    void make_store(const std::string& sql, const char* name = "prefs.sqlite") const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / name).string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    std::string bytes(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void empty_dir() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.lines.clear();
    }
    testing::LogCapture log;
    test_support::TestDir folder;
    fs::path dir;
};

// The store on a file system that fails on demand. The file system outlives TearDown, which closes the store.
class PrefsFaultTest : public PrefsTest {
  protected:
    testing::FailingVfs vfs;
};

constexpr const char* sound_table =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);";
// The best is not the first row, as in a store where the name was written first.
constexpr const char* best_and_name =
    "INSERT INTO prefs VALUES ('name', 2, 'ann'); INSERT INTO prefs VALUES ('res', 0, 16);";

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
        const long long before = now_seconds();
        Prefs::open(dir);
        const long long after = now_seconds();
        EXPECT_TRUE(log.contains(LogLevel::error, "is damaged"));
        ASSERT_EQ(damaged_files().size(), 1u);
        // The name says when, and the error line says where it went.
        const fs::path aside = damaged_files()[0];
        EXPECT_GE(set_aside_time(aside), before) << aside;
        EXPECT_LE(set_aside_time(aside), after) << aside;
        EXPECT_TRUE(log.contains(LogLevel::error, "moved it to '" + aside.string() + "'"));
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
        {"a value column that turns numbers into reals",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value REAL);" +
             std::string(rows),
         "value column"},
        {"an older layout without the kind column",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value);"
         "INSERT INTO prefs VALUES ('res', 16); INSERT INTO prefs VALUES ('name', 'ann');",
         "unexpected table layout"},
        {"the columns in another order, one more",
         "CREATE TABLE prefs (value, note, kind INTEGER NOT NULL, key TEXT PRIMARY KEY NOT NULL);"
         "INSERT INTO prefs VALUES (16, 'x', 0, 'res'); INSERT INTO prefs VALUES ('ann', NULL, 2, 'name');",
         "unexpected table layout"},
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
    std::optional<test_support::TestDir> in_memory_fs;
    if (fs::is_directory("/dev/shm")) {
        in_memory_fs.emplace("/dev/shm");
        dir = in_memory_fs->path();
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
    // The file that stands where a folder should is named, whether it is the data folder or one above it.
    const std::string named = "'" + (dir / "plain_file").string() + "' is a file, not a folder";
    EXPECT_NE(error.find(named), std::string::npos) << error;
    Prefs::close();
    EXPECT_FALSE(Prefs::open(dir / "plain_file"));
    EXPECT_EQ(Prefs::raise_int("res", 9, &error), std::nullopt);
    EXPECT_NE(error.find(named), std::string::npos) << error;
}

// A setting the file cannot take is changed for the run, said once, and its trace line says it is not kept;
// a write the store refused leaves the value as it was and no trace line claiming it.
TEST_F(PrefsTest, ASettingNotKeptIsSaidAndTracedAsSuch) {
    std::ofstream(dir / "plain_file") << "x";
    ASSERT_FALSE(Prefs::open(dir / "plain_file" / "sub"));
    EXPECT_TRUE(log.contains(LogLevel::error, "data folder cannot be made"));
    testing::TraceCapture trace;
    log.lines.clear();
    Prefs::set_int("sound", 0);
    Prefs::set_int("sound", 1);
    Prefs::set_int("sound", 0);
    EXPECT_EQ(Prefs::get_int("sound", 1), 0);
    size_t said = 0;
    for (const auto& [level, text] : log.lines)
        said += level == LogLevel::error && text.find(
                                                "'sound' is set for this run only, not kept: the data "
                                                "folder cannot be made") != std::string::npos;
    EXPECT_EQ(said, 1u);
    EXPECT_EQ(Prefs::raise_int("res", 9), std::nullopt);
    auto lines = trace.of_kind("prefs");
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& l : lines) EXPECT_EQ(l.value("kept", true), false) << l.dump();
    EXPECT_EQ(lines.back()["key"], "res");
    EXPECT_EQ(lines.back()["value"], 9);

    Prefs::close();
    empty_dir();
    ASSERT_TRUE(Prefs::open(dir));
    Prefs::set_int("sound", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other,
                     "CREATE TRIGGER full BEFORE UPDATE ON prefs BEGIN SELECT RAISE(FAIL, 'disk full'); END",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    trace.raw.clear();
    Prefs::set_int("sound", 0);
    EXPECT_EQ(Prefs::get_int("sound"), 1);
    EXPECT_TRUE(trace.of_kind("prefs").empty()) << trace.raw.front();
    EXPECT_TRUE(log.contains(LogLevel::error, "cannot write 'sound'"));
}

// A store that is a link to a missing folder: the message names the link, not the data folder, and the link
// stays.
TEST_F(PrefsTest, ALinkToNowhereIsNamedAndLeftAlone) {
    const fs::path link = dir / "prefs.sqlite";
    fs::create_symlink(dir / "gone" / "prefs.sqlite", link);
    EXPECT_FALSE(Prefs::open(dir));
    std::string error;
    EXPECT_EQ(Prefs::raise_int("res", 9, &error), std::nullopt);
    EXPECT_NE(error.find("a link to '" + (dir / "gone" / "prefs.sqlite").string() + "'"), std::string::npos)
        << error;
    EXPECT_EQ(error.find("data folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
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
    for (auto& f : files) EXPECT_GT(set_aside_time(f), 0) << f;
}

// A process killed while it set a store aside leaves its fresh store half made; the next open clears it away,
// and leaves the files it does not own.
TEST_F(PrefsTest, AFreshStoreLeftByAKilledProcessIsCleared) {
    make_store(std::string(sound_table) + best_and_name);
    for (const char* left : {"prefs.sqlite.fresh-99999", "prefs.sqlite.fresh-99999-journal"})
        std::ofstream(dir / left) << "half made";
    std::ofstream(dir / "notes.txt") << "mine";
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::get_int("res"), 16);
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    names.erase("prefs.sqlite.lock");  // not made by the browser build, one process
    EXPECT_EQ(names, (std::set<std::string>{"notes.txt", "prefs.sqlite"}));
}

// A pipe or a device where the store should be is named and left alone; a pipe is never read (that would
// wait for a writer).
TEST_F(PrefsTest, APipeOrADeviceInThePlaceOfTheStoreIsNamedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: this file system cannot make one
        const char* said;
    };
    for (const Case& c :
         {Case{"pipe", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0 && fs::is_fifo(p); },
               "it is a pipe"},
          Case{"link to a device",
               [](const fs::path& p) {
                   std::error_code ec;
                   fs::create_symlink("/dev/null", p, ec);
                   return !ec && fs::exists(p, ec);
               },
               "it is a device"}}) {
        SCOPED_TRACE(c.name);
        empty_dir();
        const fs::path store = dir / "prefs.sqlite";
        if (!c.make(store)) continue;  // the browser build's file system has no pipes
        EXPECT_FALSE(Prefs::open(dir));
        EXPECT_TRUE(log.contains(LogLevel::error, std::string(c.said) + ", not a file"));
        EXPECT_EQ(Prefs::raise_int("res", 9), std::nullopt);
        EXPECT_FALSE(fs::is_regular_file(store));
        Prefs::close();
    }
}

TEST_F(PrefsTest, InMemoryWithoutADataDirectory) {
    ASSERT_TRUE(Prefs::open({}));
    Prefs::set_int("res", 4);
    EXPECT_EQ(Prefs::get_int("res"), 4);
    Prefs::close();
    ASSERT_TRUE(Prefs::open({}));
    EXPECT_FALSE(Prefs::has_key("res"));
}

// What the checks at open find inside a store: it is set aside and what can be read is carried. A store
// the game can use as it is stays where it is.
TEST_F(PrefsTest, TheOpenChecksFindDamageInsideAStore) {
    // The index of the keys made to disagree with the table for one row: the quick check reads every page
    // and passes it, the full one compares the index with the table. Writes through such an index go astray.
    auto lose_an_index_row = [this] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                           "WHERE type = 'index' AND tbl_name = 'prefs'",
                           -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const long long page = sqlite3_column_int64(st, 0), size = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
        sqlite3_close(db);
        std::string file = bytes(dir / "prefs.sqlite");
        const size_t at = file.find("name", static_cast<size_t>((page - 1) * size));
        ASSERT_LT(at, static_cast<size_t>(page * size));
        file[at + 3] = 'f';  // "namf": still in order, no longer the table's key
        std::ofstream(dir / "prefs.sqlite", std::ios::binary | std::ios::trunc) << file;
    };
    auto pragma = [this](const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open((dir / "prefs.sqlite").string().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        std::string said = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)
                               ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                               : "";
        sqlite3_finalize(st);
        sqlite3_close(db);
        return said;
    };
    struct Case {
        const char* name;
        std::string sql;
        bool break_index;
        const char* said;  // the cause on the error line; nullptr: the store is sound
        int32_t best;      // the best after the open (-1: none could be read)
    } cases[] = {
        {"an index that has lost a row", std::string(sound_table) + best_and_name, true, "integrity check",
         16},
        {"three columns of another program",
         "CREATE TABLE prefs (id INTEGER PRIMARY KEY, name TEXT, data BLOB); INSERT INTO prefs VALUES (1, "
         "'res', "
         "16)",
         false, "unexpected table layout", -1},
        {"a value column that turns text into numbers",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER);" +
             std::string(best_and_name),
         false, "the value column converts what is stored", 16},
        {"a value column of blobs, which keeps what it is given",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value BLOB);" +
             std::string(best_and_name),
         false, nullptr, 16},
        // A first result could never be kept: the check tries a new key, not only the ones there are.
        {"an empty store with a trigger that aborts inserts",
         std::string(sound_table) +
             "CREATE TRIGGER t BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
         false, "refuses writes", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_dir();
        make_store(c.sql);
        if (c.break_index) {
            lose_an_index_row();
            ASSERT_EQ(pragma("PRAGMA quick_check"), "ok");
            ASSERT_NE(pragma("PRAGMA integrity_check"), "ok");
        }
        ASSERT_TRUE(Prefs::open(dir));
        if (c.said) {
            EXPECT_TRUE(log.contains(LogLevel::error, c.said));
            EXPECT_TRUE(
                log.contains(LogLevel::error, c.best >= 0 ? "(best result 16)" : "no value could be read"));
            EXPECT_EQ(damaged_files().size(), 1u);
        } else {
            EXPECT_TRUE(log.lines.empty());
            EXPECT_TRUE(damaged_files().empty());
        }
        EXPECT_EQ(Prefs::get_int("res", -1), c.best);
        if (c.best >= 0) {
            EXPECT_EQ(Prefs::get_string("name"), "ann");
        }
        // The store now open takes the game's writes, one row a key.
        EXPECT_EQ(Prefs::raise_int("name", 3), 3);
        EXPECT_EQ(Prefs::raise_int("res", 20), 20);
        Prefs::close();
        EXPECT_EQ(pragma("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(pragma("SELECT count(*) FROM prefs"), "2");
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_EQ(Prefs::get_int("res"), 20);
        Prefs::close();
    }
}

// A damaged store's journal goes with it: the set-aside file keeps it, and the fresh store starts without
// one.
TEST_F(PrefsTest, ADamagedStoreKeepsItsJournal) {
    // A store kept with a persistent journal leaves the journal beside it after every write.
    make_store(std::string("PRAGMA journal_mode = PERSIST;") + sound_table + best_and_name);
    const fs::path journal = dir / "prefs.sqlite-journal";
    ASSERT_TRUE(fs::exists(journal));
    const std::string journal_bytes = bytes(journal);
    std::ofstream(dir / "prefs.sqlite", std::ios::binary | std::ios::trunc)
        << "damaged " << std::string(8192, 'x');
    ASSERT_TRUE(Prefs::open(dir));
    ASSERT_EQ(damaged_files().size(), 1u);
    fs::path kept = damaged_files()[0];
    kept += "-journal";
    EXPECT_TRUE(bytes(kept) == journal_bytes);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(Prefs::raise_int("res", 4), 4);
}

// A damaged store is moved only under the lock every opener takes. When the lock cannot be had the store
// stays as it is, what could be read is shown, and the run says the results it raised are not kept.
TEST_F(PrefsTest, ADamagedStoreIsNotMovedWithoutTheLock) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build is one process and takes no lock file";
#endif
    make_store("CREATE TABLE prefs (key TEXT NOT NULL, kind INTEGER NOT NULL, value);" +
               std::string(best_and_name));
    fs::create_directory(dir / "prefs.sqlite.lock");  // no lock file can be made there
    const std::string before = bytes(dir / "prefs.sqlite");
    EXPECT_FALSE(Prefs::open(dir));
    EXPECT_TRUE(log.contains(LogLevel::error, "cannot be replaced: is a directory"));
    EXPECT_EQ(Prefs::get_int("res"), 16);
    std::string error;
    // A raise that changes nothing loses nothing: the file holds that best.
    EXPECT_EQ(Prefs::raise_int("res", 10, &error), 16) << error;
    EXPECT_EQ(Prefs::raise_int("res", 20, &error), std::nullopt);
    EXPECT_NE(error.find("cannot be replaced"), std::string::npos) << error;
    EXPECT_EQ(Prefs::raise_int("res", 18), std::nullopt) << "the 20 shown is this run's only";
    Prefs::set_int("other", 5);
    EXPECT_EQ(Prefs::raise_int("other", 1), std::nullopt) << "a value set in memory is not the file's either";
    Prefs::close();
    EXPECT_TRUE(damaged_files().empty());
    EXPECT_TRUE(bytes(dir / "prefs.sqlite") == before);
}

// An I/O error is the disk's fault, not the store's: the store stays where it is, nothing is set aside and
// the run says its results are not kept. Once the disk works again every value is there.
TEST_F(PrefsFaultTest, AnIoErrorLeavesTheStoreWhereItIs) {
    struct Case {
        const char* name;
        bool existing;            // a store holding a best of 16 is there before
        sqlite3_int64 read_from;  // reads of the store fail from this offset on (-1: none)
        bool writes_fail;
        int32_t shown;  // the best the run shows before its own result: what could be read
    } cases[] = {
        {"its header cannot be read", true, 0, false, -1},
        {"its first page cannot be read", true, 100, false, -1},
        // The table is the second page, the index of its keys the third.
        {"the index cannot be read", true, 8192, false, 16},
        {"a new store cannot be written", false, -1, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        empty_dir();
        if (c.existing) make_store(std::string(sound_table) + best_and_name);
        const std::string before = bytes(dir / "prefs.sqlite");
        if (c.read_from >= 0) vfs.fail_reads("prefs.sqlite", c.read_from);
        if (c.writes_fail) vfs.fail_writes("prefs.sqlite");
        const int failures = vfs.failures();

        EXPECT_FALSE(Prefs::open(dir));
        EXPECT_GT(vfs.failures(), failures);
        // The cause in the system's words (which differ between C libraries) or in SQLite's.
        auto names_the_io_error = [](const std::string& text) {
            return text.find("input/output error") != std::string::npos ||
                   text.find("I/O error") != std::string::npos;
        };
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [&](const auto& l) {
            return l.first == LogLevel::error && names_the_io_error(l.second);
        }));
        EXPECT_EQ(Prefs::get_int("res", -1), c.shown);
        if (c.shown >= 0) {
            EXPECT_EQ(Prefs::get_string("name"), "ann");
        }
        std::string error;
        EXPECT_EQ(Prefs::raise_int("res", 20, &error), std::nullopt);
        EXPECT_TRUE(names_the_io_error(error)) << error;
        EXPECT_EQ(Prefs::get_int("res"), 20);  // shown for the run
        Prefs::close();
        EXPECT_TRUE(damaged_files().empty());
        EXPECT_TRUE(bytes(dir / "prefs.sqlite") == before);
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_FALSE(e.path().filename().string().starts_with("prefs.sqlite.fresh")) << e.path();

        vfs.heal();
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_EQ(Prefs::get_int("res", -1), c.existing ? 16 : -1);
        Prefs::close();
    }
}

// Only the file that was checked is moved: a store another program (one that takes no lock) puts in its
// place meanwhile stays where it is, with its values.
TEST_F(PrefsFaultTest, AStoreReplacedWhileItIsCheckedIsNotMoved) {
    make_store("CREATE TABLE prefs (key TEXT NOT NULL, kind INTEGER NOT NULL, value);" +
               std::string(best_and_name));
    make_store(std::string(sound_table) + "INSERT INTO prefs VALUES ('res', 0, 30)", "other.sqlite");
    // The damaged store has been checked and read; the fresh one that is to replace it is being made.
    vfs.on_open("prefs.sqlite.fresh", [this] { fs::rename(dir / "other.sqlite", dir / "prefs.sqlite"); });
    EXPECT_FALSE(Prefs::open(dir));
    EXPECT_TRUE(log.contains(LogLevel::error, "the file changed while it was checked"));
    EXPECT_EQ(Prefs::get_int("res"), 16);  // what was read of the damaged one, for this run
    Prefs::close();
    EXPECT_TRUE(damaged_files().empty());
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::get_int("res"), 30);
}

// Another process holding the store's write lock past the whole wait: the store is opened as it is, never
// set aside, and that process's write lands in it.
TEST_F(PrefsFaultTest, AStoreHeldPastTheWaitIsOpenedAsItIs) {
    make_store(std::string(sound_table) + best_and_name);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 17 WHERE key = 'res'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const int waits_before = vfs.waits();
    EXPECT_TRUE(Prefs::open(dir));
    EXPECT_GT(vfs.waits(), waits_before);  // it waited the whole time
    EXPECT_TRUE(log.contains(LogLevel::warning, "held by another process"));
    EXPECT_TRUE(damaged_files().empty());
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(Prefs::get_int("res"), 17);
    EXPECT_EQ(Prefs::raise_int("res", 18), 18);
    Prefs::close();
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_EQ(Prefs::get_int("res"), 18);
}

// Another process holding the store (a write transaction left open) does not freeze every read for the
// whole wait, nor make the game show a lower best than the one it knows: reads answer from what the store
// held when last read, and a raise to no more than that loses nothing.
TEST_F(PrefsFaultTest, AStoreHeldByAnotherProcessAnswersFromWhatIsKnown) {
    make_store(std::string(sound_table) + best_and_name);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &other), SQLITE_OK);
    auto hold = [&] {
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE prefs SET value = 0 WHERE key = 'name'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    };
    auto let_go = [&] { ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK); };
    // Waits a call on a store found held makes: a short wait, not the whole one.
    auto read_waits = [&](const std::function<void()>& read) {
        const int before = vfs.waits();
        read();
        return vfs.waits() - before;
    };

    // Held after the open: what was read then is shown.
    ASSERT_TRUE(Prefs::open(dir));
    hold();
    EXPECT_EQ(Prefs::get_int("res"), 16);
    int waits = read_waits([] { EXPECT_EQ(Prefs::get_string("name"), "ann"); });
    EXPECT_LT(waits, 20);
    std::string error;
    EXPECT_EQ(Prefs::raise_int("res", 10, &error), 16);  // the store holds more already
    waits = read_waits([&] { EXPECT_EQ(Prefs::raise_int("res", 20, &error), std::nullopt); });
    EXPECT_LT(waits, 20);  // found held past the whole wait already
    EXPECT_NE(error.find("another process holds the store"), std::string::npos) << error;
    EXPECT_TRUE(log.contains(LogLevel::error, "cannot write 'res' in '"));
    let_go();
    EXPECT_EQ(Prefs::raise_int("res", 20), 20);
    EXPECT_EQ(Prefs::get_int("res"), 20);
    Prefs::close();

    // Held from before the open: nothing is known, and that is said.
    log.lines.clear();
    hold();
    ASSERT_TRUE(Prefs::open(dir));
    EXPECT_TRUE(log.contains(LogLevel::error, "its values cannot be read now"));
    waits = read_waits([] { EXPECT_EQ(Prefs::get_int("res", -1), -1); });
    EXPECT_LT(waits, 20);
    EXPECT_EQ(Prefs::raise_int("res", 10), std::nullopt);
    let_go();
    EXPECT_EQ(Prefs::get_int("res"), 20);
    sqlite3_close(other);
}

}  // namespace
}  // namespace engine
