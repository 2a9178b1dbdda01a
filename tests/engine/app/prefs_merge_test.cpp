#include "engine/app/prefs_merge.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <optional>

#include "engine/app/prefs.hpp"
#include "engine/app/storage.hpp"
#include "tests/engine/engine_test_support.hpp"
#include "tests/support/test_dir.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

int commits = 0;

class PrefsMergeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Prefs::open(dir / "live"));
        commits = 0;
        Storage::set_listener([] { ++commits; });
    }
    void TearDown() override {
        Storage::set_listener(nullptr);
        Prefs::close();
    }
    // Another instance's copy, made by `sql` on a prefs table without its key (so a key may be there twice).
    fs::path copy(const std::string& sql) {
        fs::path file = dir / "copy.sqlite";
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const std::string all = "CREATE TABLE prefs (key TEXT, kind INTEGER, value);" + sql;
        EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return file;
    }
    test_support::TestDir dir;
    testing::LogCapture log;
};

// Each key as this run holds it and as the copy holds it: the higher valid int wins, and nothing but a valid
// int in the copy counts.
TEST_F(PrefsMergeTest, TheHigherBestOfEitherCopyIsKept) {
    const struct {
        const char* key;
        std::optional<int32_t> live;  // none: this run has no such key
        const char* copied;           // the copy's rows for the key, "kind, value; ..."; empty: none
        int32_t after;                // the key's int in this run afterwards (-1: none)
    } cases[] = {
        {"higher_there", 7, "0, 16", 16},
        {"lower_there", 16, "0, 7", 16},
        {"equal", 5, "0, 5", 5},
        {"only_there", std::nullopt, "0, 3", 3},
        {"only_here", 5, "", 5},
        {"negative_there", std::nullopt, "0, -4", -4},
        {"text_there", 2, "0, '99'", 2},
        {"real_there", 2, "0, 1e300", 2},
        {"blob_there", 2, "0, x'63'", 2},
        {"null_there", 2, "0, NULL", 2},
        {"beyond_32_bits_there", 2, "0, 4294967296", 2},
        {"float_kind_there", 2, "1, 9", 2},
        {"string_kind_there", 2, "2, 9", 2},
        {"twice_there", 1, "0, 5; 0, 8; 0, 'x'", 8},
    };
    std::string sql;
    std::vector<std::string> keys;
    for (const auto& c : cases) {
        keys.push_back(c.key);
        if (c.live) Prefs::set_int(c.key, *c.live);
        for (std::string rows = c.copied; !rows.empty();) {
            const size_t end = rows.find(';');
            sql += "INSERT INTO prefs VALUES ('" + std::string(c.key) + "', " + rows.substr(0, end) + ");";
            rows = end == std::string::npos ? "" : rows.substr(end + 1);
        }
    }
    // Not a best: this run's value stays whatever the copy holds.
    Prefs::set_int("sound", 1);
    sql += "INSERT INTO prefs VALUES ('sound', 0, 7);";
    // This run holds something that is not a valid int: a valid one from the copy replaces it.
    Prefs::set_string("text_here", "12");
    keys.push_back("text_here");
    sql += "INSERT INTO prefs VALUES ('text_here', 0, 3);";
    const fs::path file = copy(sql);

    commits = 0;
    std::string error;
    std::vector<RaisedValue> raised = raise_from_copy(file, keys, &error);
    EXPECT_EQ(error, "");
    for (const auto& c : cases) EXPECT_EQ(Prefs::get_int(c.key, -1), c.after) << c.key;
    EXPECT_EQ(Prefs::get_int("text_here", -1), 3);
    EXPECT_EQ(Prefs::get_int("sound", -1), 1);
    std::vector<std::string> names;
    for (const RaisedValue& r : raised) names.push_back(r.key + "=" + std::to_string(r.value));
    EXPECT_EQ(names, (std::vector<std::string>{"higher_there=16", "only_there=3", "negative_there=-4",
                                               "twice_there=8", "text_here=3"}));
    EXPECT_GT(commits, 0);

    // The same copy again raises nothing, and writes nothing: the folder is not copied out again for it.
    commits = 0;
    EXPECT_TRUE(raise_from_copy(file, keys, &error).empty());
    EXPECT_EQ(commits, 0);
}

// A copy that cannot be read as a store changes nothing and says why, naming the file.
TEST_F(PrefsMergeTest, AnUnreadableCopyChangesNothing) {
    Prefs::set_int("res", 7);
    std::ofstream(dir / "garbage.sqlite") << "not a database, only some text that is long enough to look at";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "other.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE scores (res INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    for (const char* name : {"missing.sqlite", "garbage.sqlite", "other.sqlite"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_TRUE(raise_from_copy(dir / name, {"res"}, &error).empty());
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_EQ(Prefs::get_int("res"), 7);
    }
}

}  // namespace
}  // namespace engine
