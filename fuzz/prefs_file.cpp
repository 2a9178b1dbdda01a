// SPDX-License-Identifier: MIT
// A damaged prefs file from any bytes: opened, read, written and closed as the game does. A file that cannot
// be used is set aside and a fresh one started; the best result stays writable either way.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/app/prefs.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool ready = [] {
        fuzz::register_everything();
        return true;
    }();
    (void)ready;
    const std::filesystem::path dir = fuzz::scratch_dir() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    fuzz::write_scratch("prefs/prefs.sqlite", data, size);
    engine::Prefs::open(dir);
    (void)engine::Prefs::has_key("res");
    int32_t best = engine::Prefs::get_int("res");
    (void)engine::Prefs::get_float("volume");
    (void)engine::Prefs::get_string("name");
    const int32_t next = best >= 0 && best < 1000 ? best + 1 : 1;
    engine::Prefs::set_int("res", next);
    if (engine::Prefs::get_int("res") != next) __builtin_trap();  // a store that takes no writes
    engine::Prefs::close();
    return 0;
}
