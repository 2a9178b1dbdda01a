#include "engine/app/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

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
