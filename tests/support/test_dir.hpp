// SPDX-License-Identifier: MIT
// A folder of one test's own, removed with it: two runs of a test program at once, or two tests of one run,
// never share a file.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

class TestDir {
  public:
    explicit TestDir(const std::filesystem::path& under = ::testing::TempDir()) {
        std::string pattern = (under / "mobgates_XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a test folder under " + under.string());
        path_ = pattern;
    }
    ~TestDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace test_support
