// SPDX-License-Identifier: MIT
// What the fuzz targets share: the source tree's assets, a scratch folder of their own, and the whole
// registry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

// The source tree (for the shipped assets); MOBGATES_SOURCE_DIR, or the folder given at build time.
std::filesystem::path source_dir();
// A folder for this process only, made once; removed at exit.
const std::filesystem::path& scratch_dir();
// Writes `data` to a file of the scratch folder and returns its path.
std::filesystem::path write_scratch(std::string_view name, const uint8_t* data, std::size_t size);
// Registers every component of the engine, the game and the ad layers; the console log is off.
void register_everything();

}  // namespace fuzz
