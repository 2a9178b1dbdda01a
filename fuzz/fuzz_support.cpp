/*
 * Sets up what a fuzz target runs in: assets, a folder to write inputs to, and a filled registry.
 * The folder is made on the first scratch_dir call and removed when the process's statics are
 * destroyed, so a crash leaves it behind.
 */
#include "fuzz/fuzz_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ads/register_ads.hpp"
#include "engine/core/log.hpp"
#include "engine/scene_io/registry.hpp"
#include "game/register_game.hpp"

namespace fuzz {

std::filesystem::path source_dir() {
    if (const char* s = std::getenv("MOBGATES_SOURCE_DIR"); s && *s) return s;
    return MOBGATES_FUZZ_SOURCE_DIR;
}

namespace {
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        const char* shm = "/dev/shm";
        std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        // The process id keeps targets running side by side out of each other's files.
        dir = base / ("mobgates-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code form does not throw on a failed removal; an exception leaving a
        // destructor would end the process.
        std::filesystem::remove_all(dir, ec);
    }
};
}  // namespace

const std::filesystem::path& scratch_dir() {
    static Scratch s;
    return s.dir;
}

std::filesystem::path write_scratch(std::string_view name, const uint8_t* data, std::size_t size) {
    // A name may hold a subfolder, as in prefs/prefs.sqlite, but that folder must exist already:
    // ofstream makes none.
    std::filesystem::path p = scratch_dir() / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p;
}

void register_everything() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Log::set_console(false);
    auto& reg = engine::scene_io::Registry::global();
    engine::scene_io::register_engine_components(reg);
    register_game_components(reg);
    register_ads_components(reg);
}

}  // namespace fuzz
