// SPDX-License-Identifier: MIT
// Where the game keeps its data when --data-dir is not given, from the environment of the run.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/flags.hpp"

namespace fs = std::filesystem;

namespace {

// Sets or unsets one variable for the test and puts the old value back.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

fs::path data_dir_of_run() {
    mobgates::Flags flags;
    mobgates::resolve_defaults(flags, "mobgates");
    return flags.options.data_dir;
}

struct Case {
    const char* name;
    const char* xdg;
    const char* home;
    fs::path want;  // empty: the account's home folder
};

const fs::path share = fs::path(".local") / "share" / "mobgates";

class DataDirTest : public testing::TestWithParam<Case> {};

TEST_P(DataDirTest, ComesFromTheEnvironment) {
    const Case& c = GetParam();
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    fs::path want = c.want;
    if (want.empty()) {
        const passwd* account = ::getpwuid(::getuid());
        if (!account || !account->pw_dir || !*account->pw_dir)
            GTEST_SKIP() << "this account has no home folder";
        want = fs::path(account->pw_dir) / share;
    }
    EXPECT_EQ(data_dir_of_run(), want);
}

INSTANTIATE_TEST_SUITE_P(Table, DataDirTest,
                         testing::Values(Case{"xdg", "/x/data", "/h", "/x/data/mobgates"},
                                         Case{"relative_xdg_ignored", "rel", "/h", fs::path("/h") / share},
                                         Case{"home", nullptr, "/h", fs::path("/h") / share},
                                         // Not a folder named after wherever the run was started.
                                         Case{"no_home", nullptr, nullptr, {}},
                                         Case{"empty_home", nullptr, "", {}}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
