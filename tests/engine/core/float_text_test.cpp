/*
 * Holds the engine's own number writer and reader to the results of std::to_chars and
 * std::from_chars. Writing is compared on chosen edge values, on random bit patterns and on a
 * running sum of frame times, for double and float. Reading is compared on whether a whole text is
 * accepted and, if so, on the value. It is all compiled only where the library has the
 * floating-point forms.
 */
#include "engine/core/float_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// Without the library's floating-point forms (libc++ 13) there is nothing to compare with.
#if defined(__cpp_lib_to_chars)
template <class T>
std::string library_text(T v) {
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 64 leave ample room and the error code need not be looked at.
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
template <class T>
std::string printf_text(T v) {
    char buf[64];
    return std::string(buf, printf_shortest(buf, buf + sizeof buf, v));
}

// The printf form stands in for the library's where the library lacks it; traces must not tell them apart.
TEST(FloatText, PrintfFormWritesWhatTheLibraryWrites) {
    // Includes signed zero, the smallest subnormal (5e-324), the smallest normal and the largest
    // double. 9007199254740993 is 2^53 + 1, which no double holds, so it rounds to ...992;
    // 0.30000000000000004 needs all 17 digits.
    const double doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.1,
                              0.95,
                              1.0 / 3.0,
                              2.5e-7,
                              123456.0,
                              1e15,
                              1e16,
                              1e21,
                              1e22,
                              1e-5,
                              1e-4,
                              0.001,
                              12.5,
                              1e300,
                              5e-324,
                              1.7976931348623157e308,
                              2.2250738585072014e-308,
                              100.0,
                              1234567890123.0,
                              9007199254740993.0,
                              0.30000000000000004};
    for (double d : doubles) EXPECT_EQ(printf_text(d), library_text(d)) << "double " << d;
    // A float must be written with the digits a float needs: 0.95f gives 0.95, while the same
    // value widened to double would give 0.949999988079071.
    const float floats[] = {0.0f,  0.95f,         0.1f,   1.0f / 3.0f, 16777216.0f,
                            1e10f, 3.4028235e38f, 1e-45f, 0.5f,        720.5f};
    for (float f : floats) EXPECT_EQ(printf_text(f), library_text(f)) << "float " << f;

    // Values from all over the range, by bit pattern, and the game-time sums a trace is full of.
    std::mt19937_64 bits(99);
    // The generator's seed is fixed, so a failure comes back with the same bits on the next run.
    for (int i = 0; i < 20000; ++i) {
        uint64_t b = bits();
        double d;
        std::memcpy(&d, &b, sizeof d);
        uint32_t b32 = static_cast<uint32_t>(b >> 32);
        float f;
        std::memcpy(&f, &b32, sizeof f);
        // A pattern whose exponent bits are all ones is an infinity or a NaN and is left out.
        if (std::isfinite(d)) {
            ASSERT_EQ(printf_text(d), library_text(d)) << "bits " << b;
        }
        if (std::isfinite(f)) {
            ASSERT_EQ(printf_text(f), library_text(f)) << "bits " << b32;
        }
    }
    double t = 0;
    for (int i = 0; i < 5000; ++i) {
        // Rounding errors pile up in the sum, which gives values that need many digits.
        t += 1.0 / 60.0;
        ASSERT_EQ(printf_text(t), library_text(t));
        ASSERT_EQ(printf_text(static_cast<float>(t)), library_text(static_cast<float>(t)));
    }
}

TEST(FloatText, PrintfReadingTakesWhatTheLibraryTakes) {
    const char* texts[] = {"0",    "1.5", "-2",  "1e3",   "2.5E-2", ".5",  "5.",  "+1", " 1",    "1 ",  "",
                           "0x10", "1e",  "--1", "1e999", "abc",    "inf", "nan", "-0", "3.25x", "1e-2"};
    for (const char* s : texts) {
        // No text in the list reads as -7, so a reader that reports success without storing a
        // value is caught.
        double lib = -7, ours = -7;
        auto [p, ec] = std::from_chars(s, s + std::strlen(s), lib);
        // from_chars stops at the first character it cannot use: "3.25x" gives 3.25 with p at the
        // x. Asking for p at the end makes it a test of the whole text. It also refuses a leading
        // space or plus sign, which plain strtod takes.
        bool lib_ok = ec == std::errc() && p == s + std::strlen(s);
        bool ours_ok = strtod_number(s, ours);
        EXPECT_EQ(ours_ok, lib_ok) << '"' << s << '"';
        // A NaN is unequal to itself, so for "nan" only acceptance is compared.
        if (lib_ok && ours_ok && !std::isnan(lib)) {
            EXPECT_EQ(ours, lib) << '"' << s << '"';
        }
    }
}

#endif

}  // namespace
}  // namespace engine
