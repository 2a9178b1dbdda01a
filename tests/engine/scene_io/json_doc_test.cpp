/*
 * Holds the JsonDoc tree to the behaviour of the nlohmann JSON library. A text goes through
 * expect_agree, which parses it both ways and demands that both take it or both refuse it; if
 * taken, same walks the two trees side by side. The texts are a table of valid and faulty samples,
 * strings with NUL bytes, and the JSON files under the assets folder. Two further tests look at
 * the tree alone, for very deep nesting and for member lookup and number conversion.
 */
#include "engine/scene_io/json_doc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/scene_io/json_text.hpp"

using engine::scene_io::JsonDoc;
using engine::scene_io::JsonTextError;
using engine::scene_io::JsonValue;
namespace fs = std::filesystem;

namespace {

// The same tree as the library's document: kinds, numbers to the bit, strings to the byte, members in the
// library's (key) order.
::testing::AssertionResult same(const JsonValue& a, const nlohmann::json& b, const std::string& at = "") {
    using T = nlohmann::json::value_t;
    using K = JsonValue::Kind;
    // The place is a path built up during the walk, so a failure deep in a tree says where it is.
    auto differ = [&](const char* what) { return ::testing::AssertionFailure() << at << ": " << what; };
    // The library's type picks the branch, so the tree has to match the library's choice of kind
    // and not just an equal value.
    switch (b.type()) {
        case T::null:
            return a.is_null() ? ::testing::AssertionSuccess() : differ("not null");
        case T::boolean:
            return a.is_boolean() && a.boolean() == b.get<bool>() ? ::testing::AssertionSuccess()
                                                                  : differ("boolean");
        // The library's parser gives this type to integers written with a minus sign and
        // number_unsigned to those without. "-1" must therefore be of kind integer here, while "1"
        // must be unsigned.
        case T::number_integer:
            return a.kind() == K::integer && a.integer() == b.get<int64_t>() ? ::testing::AssertionSuccess()
                                                                             : differ("integer");
        case T::number_unsigned:
            return a.is_unsigned() && a.unsigned_integer() == b.get<uint64_t>()
                       ? ::testing::AssertionSuccess()
                       : differ("unsigned");
        case T::number_float: {
            const double x = a.number(), y = b.get<double>();
            // Comparing the bytes catches what == would let pass, such as -0.0 against 0.0, and
            // also a rounding difference in the last bit.
            if (a.kind() != K::number || std::memcmp(&x, &y, sizeof x) != 0)
                return ::testing::AssertionFailure() << at << ": " << x << " vs " << y;
            return ::testing::AssertionSuccess();
        }
        case T::string:
            if (!a.is_string() || a.string() != b.get_ref<const std::string&>())
                return ::testing::AssertionFailure()
                       << at << ": \"" << a.string() << "\" vs \"" << b.get_ref<const std::string&>() << '"';
            return ::testing::AssertionSuccess();
        case T::array:
            if (!a.is_array() || a.size() != b.size()) return differ("array size");
            // The first mismatch ends the walk and is passed up unchanged. A wrong second element
            // of member "a" is reported at "/a/1".
            for (std::size_t i = 0; i < a.size(); ++i)
                if (auto r = same(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
            return ::testing::AssertionSuccess();
        case T::object: {
            if (!a.is_object() || a.size() != b.size()) return differ("object size");
            std::size_t i = 0;
            // The library keeps its members sorted by key, so both sides can be walked in step:
            // {"b", "a", "c"} must come back as a, b, c. The size check above keeps the index
            // within the member list.
            for (const auto& [key, value] : b.items()) {
                const auto& m = a.members()[i++];
                if (m.key != key)
                    return ::testing::AssertionFailure() << at << ": key " << m.key << " vs " << key;
                if (auto r = same(m.value, value, at + "/" + key); !r) return r;
            }
            return ::testing::AssertionSuccess();
        }
        // Binary and discarded values end up here; a successfully parsed text yields neither.
        default:
            return differ("a kind JSON text has not");
    }
}

// The tree against the library's own document of the same text: both made and the same, or both refused.
void expect_agree(const std::string& text) {
    SCOPED_TRACE("text: " + text);
    // The error is needed for the call but not looked at: the two parsers must agree on refusing a
    // text, not on the reason.
    JsonTextError e;
    auto library = engine::scene_io::parse_json_text(text, e);
    auto mine = JsonDoc::parse(text);
    // A failed ASSERT leaves just this function, so a caller's loop still goes on to its next
    // text.
    ASSERT_EQ(bool(mine), bool(library))
        << (library ? "only the library's document took it" : "only the tree took it");
    // Both refused, which counts as agreement; there is no tree to compare and nothing to
    // dereference.
    if (!mine) return;
    EXPECT_TRUE(same(mine->root(), *library));
}

TEST(JsonDoc, MakesTheLibrarysTree) {
    // The integer samples sit on the edges of the 64-bit types. 18446744073709551615 is the
    // largest unsigned value, so the next one up must become a double, and so must
    // -9223372036854775809, one below the smallest signed value.
    for (const char* text :
         {// Scalars at the top, with the white space JSON allows around them.
          "0", "-0", "1", "-1", " \t\r\n7 \n", "true", "false", "null", "\"\"", "\"a\"",
          // Numbers: integers of 64 bits signed and not, those beyond them as doubles, fractions, exponents.
          "9223372036854775807", "9223372036854775808", "18446744073709551615", "18446744073709551616",
          "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890", "1.5", "-0.0",
          "0.1", "1e2", "1E+2", "1e-2", "2.5e-3", "1.7976931348623157e308", "5e-324",
          "2.2250738585072011e-308", "0.30000000000000004",
          // Strings: every escape, surrogate pairs, bytes of every UTF-8 length, DEL.
          R"("\" \\ \/ \b \f \n \r \t")", R"("\u0041\u00e9\u20AC\ud83d\uDE00")", R"("\u0000x")",
          "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xED\x9F\xBF \xF4\x8F\xBF\xBF\x7F\"",
          // Containers, empty and nested; members come back in key order.
          "[]", "{}", "[[]]", "[{}, [], 1, \"x\"]", R"({"b": 1, "a": [true, null], "c": {"z": {}, "y": []}})",
          R"({"": 1, "a": 2, "A": 3, "\u00e9": 4, "é2": 5, "a\"": 6})", "\xEF\xBB\xBF{\"bom\": 1}",
          // Faults: truncated, wrong literals, bad numbers, bad strings, trailing text, keys given twice.
          "", " ", "[", "]", "{", "}", "[1,]", "[,1]", "{\"a\"}", "{\"a\":}", "{\"a\" 1}", "{,}",
          "{\"a\":1,}", "{1: 2}", "[1 2]", "tru", "truex", "nul", "False", "01", "-", "-a", "+1", ".5", "1.",
          "1.e3", "1e", "1e+", "0x10", "1e400", "-1e400", "\"abc", "\"\\x\"", "\"\\u12\"", "\"\\u12G4\"",
          "\"\\ud800\"", "\"\\ud800\\u0041\"", "\"\\udc00\"", "\"a\tb\"", "\"\x80\"", "\"\xC0\xAF\"",
          "\"\xC2\"", "\"\xE0\x80\xAF\"", "\"\xED\xA0\x80\"", "\"\xF0\x80\x80\x80\"", "\"\xF4\x90\x80\x80\"",
          "\"\xF5\x80\x80\x80\"", "\"\xFF\"", "1 2", "[] x", "{} {}", "\xEF\xBB{}", R"({"a": 1, "a": 2})",
          R"({"x": {"b": 1, "c": 2, "b": 3}})", "[1]//", "/* */ 1"}) {
        // The conversion to std::string stops at the first NUL byte, so the samples with such
        // bytes follow separately with their lengths given.
        expect_agree(text);
    }
    // NUL bytes inside the text itself, where a C string cannot carry them.
    expect_agree(std::string("[1, \0]", 6));
    // The length counts the NUL as a byte: quote, a, NUL, quote make 4. A shorter count would cut
    // off the closing quote and test a different fault.
    expect_agree(std::string("\"a\0\"", 4));
    expect_agree(std::string("1\0", 2));
    // Here a complete value stands before the NUL and more text after it; the tree must treat what
    // follows just as the library does.
    expect_agree(std::string("{\"a\": [1]} \0 not read", 21));
    expect_agree(std::string("[1\0]", 4));
}

TEST(JsonDoc, BuildsDeepNestingWithoutRecursion) {
    const int depth = 100000;
    // A parser that called itself for each level would need 100000 nested calls and could run out
    // of stack. The tree is also walked below with a loop for that reason.
    auto doc = JsonDoc::parse(std::string(depth, '[') + std::string(depth, ']'));
    ASSERT_TRUE(doc);
    const JsonValue* v = &doc->root();
    int levels = 0;
    while (v->is_array() && v->size() == 1) {
        v = &(*v)[0];
        ++levels;
    }
    // The innermost array is empty and ends the loop, so one level fewer than the depth is
    // counted.
    EXPECT_EQ(levels, depth - 1);
    // With no closing brackets the parser reaches the end with 100000 arrays open and must still
    // refuse the text in an orderly way.
    EXPECT_FALSE(JsonDoc::parse(std::string(depth, '[')));
}

TEST(JsonDoc, FindsMembersAndConvertsNumbers) {
    auto doc = JsonDoc::parse(R"({"n": 3, "neg": -4, "f": 0.5, "s": "x\ny", "list": [1, 2]})");
    ASSERT_TRUE(doc);
    const JsonValue& r = doc->root();
    // Checked first because the lines below dereference these results without looking.
    ASSERT_TRUE(r.find("n") && r.find("neg") && r.find("f") && r.find("s") && r.find("list"));
    EXPECT_EQ(r.find("missing"), nullptr);
    EXPECT_EQ(r.find("list")->find("n"), nullptr) << "an array has no members";
    EXPECT_TRUE(r.find("n")->is_unsigned());
    // is_integer covers both integer kinds, while is_unsigned holds for 3 but not for -4.
    EXPECT_TRUE(r.find("neg")->is_integer() && !r.find("neg")->is_unsigned());
    EXPECT_EQ(r.find("n")->number(), 3.0);
    EXPECT_EQ(r.find("neg")->number(), -4.0);
    EXPECT_EQ(r.find("f")->number(), 0.5);
    EXPECT_FALSE(r.find("f")->is_integer());
    EXPECT_EQ(r.find("s")->string(), "x\ny");
    EXPECT_EQ(r.find("list")->size(), 2u);
    // size counts elements or members, not characters, so a string has none.
    EXPECT_EQ(r.find("s")->size(), 0u);
}

TEST(JsonDoc, ReadsTheShippedScenesAsTheLibraryDoes) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(MOBGATES_SOURCE_DIR) / "assets")) {
        if (entry.path().extension() != ".json") continue;
        // Binary mode hands both parsers the file's exact bytes, line endings included.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        SCOPED_TRACE(entry.path().string());
        expect_agree(s.str());
    }
}

}  // namespace
