// SPDX-License-Identifier: MIT
// The known word a mistyped one most likely meant ("latancy" -> "latency"), for messages about unknown keys.
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Edits (insert, delete, change, swap of neighbours) that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The closest of `known` (one edit in a word of up to four letters, two in a longer one; a missing or extra
// '_' counts as one), or empty when none is that close.
std::string nearest_word(std::string_view word, std::span<const std::string_view> known);

}  // namespace engine
