// SPDX-License-Identifier: MIT
// Readable names for parameterised cases: GoogleTest takes only letters, digits and underscores, and CTest
// shows the name instead of a dump of the parameter's bytes.
#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace test_names {

// "1 tap @b:" -> "1_tap_b"; a leading minus reads "minus" ("-1" -> "minus1").
inline std::string from_text(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))
            out += (out.empty() || out.back() == '_') ? "minus" : "_minus";
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "empty" : out;
}

}  // namespace test_names
