#include "engine/app/storage.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/prefs.hpp"
#include "tests/support/test_dir.hpp"

namespace engine {
namespace {

int commits = 0;

// A web page copies its data folder out after each commit it hears of: every kind of write to the prefs
// file must be heard of, and reads must not be.
TEST(StorageCommits, EveryPrefsWriteToAFileIsReported) {
    namespace fs = std::filesystem;
    const test_support::TestDir folder;
    const fs::path dir = folder / "data";
    Storage::set_listener([] { ++commits; });
    ASSERT_TRUE(Prefs::open(dir));

    const struct {
        const char* what;
        void (*act)();
        bool reported;
    } cases[] = {
        {"set_int", [] { Prefs::set_int("a", 1); }, true},
        {"set_float", [] { Prefs::set_float("b", 0.5f); }, true},
        {"set_string", [] { Prefs::set_string("c", "x"); }, true},
        {"raise_int", [] { Prefs::raise_int("res", 3); }, true},
        {"delete_key", [] { Prefs::delete_key("a"); }, true},
        {"get_int", [] { (void)Prefs::get_int("res", 0); }, false},
        {"has_key", [] { (void)Prefs::has_key("b"); }, false},
    };
    for (const auto& c : cases) {
        commits = 0;
        c.act();
        if (c.reported)
            EXPECT_GE(commits, 1) << c.what;
        else
            EXPECT_EQ(commits, 0) << c.what;
    }

    // Preferences kept in memory have no folder to copy out.
    Prefs::open({});
    commits = 0;
    Prefs::set_int("a", 2);
    EXPECT_EQ(commits, 0);

    Storage::set_listener(nullptr);
    Prefs::close();
}

}  // namespace
}  // namespace engine
