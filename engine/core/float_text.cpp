/*
 * Converts floating-point numbers to text and back, either through the library's to_chars and
 * from_chars or through printf and strtod. The printf writer raises the precision until the text
 * reads back as the same value, then lays the digits out in fixed and scientific form and keeps
 * the shorter. The strtod reader first screens out forms that strtod accepts but from_chars
 * refuses. A feature-test macro picks the pair behind write_shortest and read_number.
 */
#include "engine/core/float_text.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {

namespace {

template <class T>
T read_back(const char* text) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// Finds the fewest significant digits that read back as `v` (> 0, finite): the digits without a point and
// the decimal exponent of the first one.
template <class T>
void shortest_digits(T v, std::string& digits, int& exponent) {
    // 9 significant digits are enough to identify any float and 17 any double, so the last pass is
    // accepted without depending on the read-back.
    constexpr int most = sizeof(T) == sizeof(float) ? 9 : 17;
    char buf[40];
    for (int p = 1; p <= most; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
        if (read_back<T>(buf) == v || p == most) break;
    }
    const char* e = std::strchr(buf, 'e');
    exponent = std::atoi(e + 1);
    digits.clear();
    for (const char* c = buf; c < e; ++c)
        if (*c != '.') digits += *c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <class T>
char* write(char* first, char* last, T v) {
    std::string out;
    if (std::isnan(v)) {
        out = std::signbit(v) ? "-nan" : "nan";
    } else if (std::signbit(v)) {
        out = "-";
        v = -v;
    }
    if (std::isnan(v)) {
    } else if (std::isinf(v)) {
        out += "inf";
    } else if (v == 0) {
        out += "0";
    } else {
        std::string digits;
        int exp = 0;
        shortest_digits(v, digits, exp);
        const int n = static_cast<int>(digits.size());
        std::string fixed;
        if (exp >= 0) {
            // All significant digits lie before the point: 1200 has digits "12" and exponent 3,
            // and 2 <= 4.
            if (n <= exp + 1) {
                // A whole number is written with all its digits, exactly, as printf's fixed form does.
                char whole[400];
                std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(v));
                fixed = whole;
            } else {
                fixed = digits.substr(0, static_cast<std::size_t>(exp + 1)) + "." +
                        digits.substr(static_cast<std::size_t>(exp + 1));
            }
        } else {
            // 0.00012 has digits "12" and exponent -4, so three zeros go between the point and the
            // digits.
            fixed = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
        }
        std::string sci = digits.substr(0, 1);
        if (n > 1) sci += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        sci += e;
        // 10000 ties with 1e+04 at five characters and stays fixed; 100000 is longer than 1e+05,
        // so the scientific form wins.
        out += fixed.size() <= sci.size() ? fixed : sci;
    }
    const std::size_t room = static_cast<std::size_t>(last - first);
    // The text is cut to the room given, and no terminating null is added.
    const std::size_t size = out.size() < room ? out.size() : room;
    std::memcpy(first, out.data(), size);
    return first + size;
}

}  // namespace

char* printf_shortest(char* first, char* last, double v) {
    return write(first, last, v);
}
char* printf_shortest(char* first, char* last, float v) {
    return write(first, last, v);
}

bool strtod_number(std::string_view s, double& out) {
    if (s.empty() || s.size() > 400) return false;
    const char c = s.front();
    // strtod would skip leading blanks and take a '+'; from_chars does neither.
    if (c == '+' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return false;
    if (s.find_first_of("xX") != std::string_view::npos) return false;
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "12a" fails, as does a value reported out of range; out
    // is then left untouched.
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

#if defined(__cpp_lib_to_chars)

char* write_shortest(char* first, char* last, double v) {
    return std::to_chars(first, last, v).ptr;
}
char* write_shortest(char* first, char* last, float v) {
    return std::to_chars(first, last, v).ptr;
}
bool read_number(std::string_view s, double& out) {
    // from_chars stops at the first character it cannot use, so "12a" gives no error but leaves p
    // short of the end, which is refused below.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

#else

char* write_shortest(char* first, char* last, double v) {
    return printf_shortest(first, last, v);
}
char* write_shortest(char* first, char* last, float v) {
    return printf_shortest(first, last, v);
}
bool read_number(std::string_view s, double& out) {
    return strtod_number(s, out);
}

#endif

}  // namespace engine
