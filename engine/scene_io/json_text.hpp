// SPDX-License-Identifier: MIT
// JSON text to a document without exceptions: a fault gives the JSON path of the value being read, the line
// and column, and a reason that is safe to print (no raw control bytes, no registered secrets).
#pragma once
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine::scene_io {

struct JsonTextError {
    std::string json_path;             // "/children/0/position/1"; "" at the top
    std::string key_path;              // the same as "children[0].position[1]", safe to print
    std::size_t line = 1, column = 1;  // 0: a fault of the document, not of one place in its text
    std::string reason;                // "number overflow parsing '1e400'"
};

// The document, or nothing with `error` filled in. Numbers too large for a double are a fault, not a throw;
// so is a key given twice in one object ("duplicate key \"name\"").
std::optional<nlohmann::json> parse_json_text(std::string_view text, JsonTextError& error);

// Appends "/TOKEN" to a JSON pointer, with "~" and "/" escaped as "~0" and "~1".
void append_pointer_token(std::string& path, std::string_view token);

}  // namespace engine::scene_io
