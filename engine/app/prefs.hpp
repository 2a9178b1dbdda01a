// Preferences: int, float and string values by key in an embedded SQLite database. Every write is committed
// at once. A damaged or unreadable file is reported, moved aside and replaced by a fresh one, never a crash.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
public:
    // Opens (or creates) "prefs.sqlite" in `data_dir`; an empty path keeps values in memory only.
    static bool open(const std::filesystem::path& data_dir);
    static void close();

    static bool has_key(std::string_view key);
    static int32_t get_int(std::string_view key, int32_t fallback = 0);
    static void set_int(std::string_view key, int32_t value);
    static float get_float(std::string_view key, float fallback = 0);
    static void set_float(std::string_view key, float value);
    static std::string get_string(std::string_view key, std::string_view fallback = {});
    static void set_string(std::string_view key, std::string_view value);
    static void delete_key(std::string_view key);
};

}  // namespace engine
