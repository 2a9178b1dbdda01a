#include "engine/app/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <set>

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

// Files that look sound but refuse every write: set aside at open, so the best result is never stuck.
TEST_F(PrefsTest, AStoreThatRefusesWritesIsSetAside) {
    struct Case {
        const char* name;
        const char* sql;
        const char* said;
    } cases[] = {
        {"no primary key",
         "CREATE TABLE prefs (key TEXT NOT NULL, kind INTEGER NOT NULL, value);"
         "INSERT INTO prefs VALUES ('res', 0, 7)",
         "refuses writes"},
        {"a trigger that aborts",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
         "CREATE TRIGGER t BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
         "refuses writes"},
        // Byte 18 of the header: a file format newer than this library writes.
        {"read-only file format",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
         "refuses writes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.lines.clear();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        if (std::string(c.name) == "read-only file format") {
            std::fstream f(dir / "prefs.sqlite", std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(18);
            f.put(3);
        }
        ASSERT_TRUE(Prefs::open(dir));
        EXPECT_TRUE(log.contains(LogLevel::error, c.said));
        EXPECT_EQ(damaged_files().size(), 1u);
        Prefs::set_int("res", 9);
        EXPECT_EQ(Prefs::get_int("res"), 9);
        Prefs::close();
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
