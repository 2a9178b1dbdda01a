// SPDX-License-Identifier: MIT
// Another copy of this run's prefs store, written since this run read its own by a second instance of the
// game that keeps the data folder by copying it whole (a second browser tab). Before this run's copy replaces
// it, the results there that are higher than this run's are taken, so neither instance lowers a best the
// other reached. Every other value stays as this run has it: the last writer's.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct RaisedValue {
    std::string key;
    int32_t value = 0;
};

// For each of `keys`, a valid int in `copy` above the open store's (or where the store holds none, or
// something that is not a valid int) is raised into the store. Returns what was raised. Nothing, with
// `error` set, when `copy` cannot be read as a store; the open store is then left as it is.
std::vector<RaisedValue> raise_from_copy(const std::filesystem::path& copy,
                                         const std::vector<std::string>& keys, std::string* error = nullptr);

}  // namespace engine
