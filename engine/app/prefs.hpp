// SPDX-License-Identifier: MIT
// Preferences: int, float and string values by key in an embedded SQLite database. Every write is committed
// at once. A damaged file is reported, moved aside and replaced by a fresh one holding every value that could
// still be read; a file that cannot be written where it is (a full disk, a read-only folder) is left alone
// and read into memory, and every write that does not reach it says so. Never a crash.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
  public:
    // Opens (or creates) "prefs.sqlite" in `data_dir`; an empty path keeps values in memory only. False
    // when the file cannot be written and the values of this run are kept in memory instead (raise_int
    // then reports every raise as not stored).
    static bool open(const std::filesystem::path& data_dir);
    static void close();

    static bool has_key(std::string_view key);
    static int32_t get_int(std::string_view key, int32_t fallback = 0);
    static void set_int(std::string_view key, int32_t value);
    // Stores `value` under `key` unless an int at least as large is there, in one statement, so that two
    // processes sharing the file never lower it. Returns the int now stored (at least `value`), or nothing
    // when the store refused the write (`error` says why; it is logged too).
    static std::optional<int32_t> raise_int(std::string_view key, int32_t value,
                                            std::string* error = nullptr);
    static float get_float(std::string_view key, float fallback = 0);
    static void set_float(std::string_view key, float value);
    static std::string get_string(std::string_view key, std::string_view fallback = {});
    static void set_string(std::string_view key, std::string_view value);
    static void delete_key(std::string_view key);
};

}  // namespace engine
