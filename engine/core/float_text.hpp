// SPDX-License-Identifier: MIT
// Floating-point numbers to and from text, independent of the locale: std::to_chars / std::from_chars where
// the C++ library has them for floating point, else an equivalent made from printf and strtod (libc++ 13,
// used for the WebAssembly build), so that traces read the same on every build.
#pragma once
#include <string_view>

namespace engine {

// The shortest text that reads back as `v`, in fixed or scientific form, whichever is shorter (fixed on a
// tie), as std::to_chars(first, last, v) writes it. Returns the end of the text; needs 32 characters.
char* write_shortest(char* first, char* last, double v);
char* write_shortest(char* first, char* last, float v);

// The whole of `s` as a number, as std::from_chars reads it: no blanks, no '+', no hexadecimal form.
bool read_number(std::string_view s, double& out);

// The equivalents made from printf and strtod, used where the library lacks the above; always built, so that
// they are checked against the library's.
char* printf_shortest(char* first, char* last, double v);
char* printf_shortest(char* first, char* last, float v);
bool strtod_number(std::string_view s, double& out);

}  // namespace engine
