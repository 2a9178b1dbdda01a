/*
 * Checks what a log call leaves in the captured sink, in the trace and on the console. Registered
 * secrets must be replaced in all text, control characters and invalid UTF-8 must come out as
 * visible escapes, and the console level must affect the console alone. Secrets and console
 * settings are process-wide, so tests that change them have to put them back for those that
 * follow.
 */
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "tests/engine/engine_test_support.hpp"

namespace engine {
namespace {

TEST(Log, SecretsAreRedactedInSinksAndTrace) {
    testing::LogCapture log;
    testing::TraceCapture trace;
    Secrets::add("tok-123");
    Secrets::add("tok-123456");  // longer one containing the first
    Log::warning("token tok-123456 and tok-123");
    // The secret sits in an array inside a nested object, so redaction has to reach strings below
    // the top level.
    Trace::emit("custom", {{"nested", {{"list", {"x tok-123 y"}}}}});
    // Cleared before the checks, since a failing ASSERT returns at once and would leave the
    // secrets registered. The lines were captured already.
    Secrets::clear();
    ASSERT_EQ(log.lines.size(), 1u);
    // Had the shorter secret been replaced first, the longer one would have come out as
    // "[redacted]456".
    EXPECT_EQ(log.lines[0].second, "token [redacted] and [redacted]");
    auto logged = trace.of_kind("log");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["level"], "warning");
    EXPECT_EQ(logged[0]["text"], "token [redacted] and [redacted]");
    // Searches the raw lines, so a secret left in any field would be found, not just in the two
    // looked at above.
    for (const auto& line : trace.raw) EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
}

// A secret key's value is learnt from a file's text before it is parsed, however the key is spelt and however
// damaged the text; a key's name inside another string, or a key with no string value, teaches nothing.
TEST(Log, FindInLearnsTheValuesOfSecretKeys) {
    // Each text in hidden must have been learnt as a secret; each in shown must pass through
    // redaction unchanged.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> hidden, shown;
    };
    const Case cases[] = {
        {"plain", R"({"m_token": "tok-a1", "x": 1})", {"tok-a1"}, {}},
        {"every_place",
         R"([{"m_token":"tok-b1"}, {"m_token" :  "tok-b2"}, {"other": "m_token"}])",
         {"tok-b1", "tok-b2"},
         {"other"}},
        {"escaped_key", R"({"m_tok\u0065n": "tok-c1"})", {"tok-c1"}, {}},
        // Both forms of the value: as the file spells it and as it is read.
        {"escaped_value", R"({"m_token": "tok\"c2\u0041"})", {R"(tok\"c2\u0041)", "tok\"c2A"}, {}},
        {"key_in_a_longer_string",
         R"({"xm_token": "tok-d1", "m_tokens": "tok-d2"})",
         {},
         {"tok-d1", "tok-d2"}},
        {"no_string_value", R"({"m_token": 7, "n": "tok-e1"})", {}, {"tok-e1"}},
        {"cut_short", "{\"m_token\": \"tok-f1\n", {"tok-f1"}, {}},
        {"after_an_escaped_quote", R"({"a": "x\"", "m_token": "tok-g1"})", {"tok-g1"}, {}},
        {"escaped_key_last_in_the_text", R"("m\u005ftoken": "tok-h1)", {"tok-h1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Values learnt in one case must not carry over and hide a miss in the next.
        Secrets::clear();
        Secrets::add_key("m_token");
        Secrets::find_in(c.text);
        // The angle brackets show that the value alone is replaced and its neighbours stay.
        for (const std::string& h : c.hidden) EXPECT_EQ(Secrets::redact("<" + h + ">"), "<[redacted]>") << h;
        for (const std::string& v : c.shown) EXPECT_EQ(Secrets::redact(v), v);
    }
    Secrets::clear();
}

// Text from outside (an address, a file name, a parser message) cannot forge a line or send raw bytes to a
// terminal: one call is one printable line in every sink.
TEST(Log, ControlCharactersAndBadBytesAreEscaped) {
    struct Case {
        std::string text, logged;
    };
    // The explicit length 5 keeps the null byte, at which a plain literal would end after "nul".
    // Bad UTF-8 is escaped byte by byte: c0 af is an overlong form, ed a0 80 encodes the surrogate
    // U+D800, and f4 90 80 80 would be U+110000. Well-formed sequences of two, three and four
    // bytes stay as they are.
    const Case cases[] = {
        {"a\nb", "a\\nb"},
        {"a\r\n[error] forged", "a\\r\\n[error] forged"},
        {"tab\there", "tab\\there"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"del\x7f", "del\\x7f"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"bad \xff\xfe utf8", "bad \\xff\\xfe utf8"},
        {"cut \xc3", "cut \\xc3"},
        {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
        {"good \xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "good \xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
    };
    for (const Case& c : cases) {
        testing::LogCapture log;
        testing::TraceCapture trace;
        Log::set_console(true);
        ::testing::internal::CaptureStderr();
        Log::warning(c.text);
        std::string console = ::testing::internal::GetCapturedStderr();
        // Switched off ahead of the ASSERTs, which may leave the test early.
        Log::set_console(false);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].second, c.logged);
        EXPECT_EQ(console, "[warning] " + c.logged + "\n");
        auto logged = trace.of_kind("log");
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0]["text"], c.logged);
    }
}

TEST(Log, ARefusedAddressWithANewlineIsOneLine) {
    testing::LogCapture log;
    EXPECT_FALSE(App::open_url("https://example.com/\n[info] Opened address 'https://evil.example'"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second.find('\n'), std::string::npos);
    // The escaped newline is still there, so the address was made visible and not cut off at that
    // point.
    EXPECT_NE(log.lines[0].second.find("\\n[info] Opened"), std::string::npos) << log.lines[0].second;
}

TEST(Log, ConsoleLineFormat) {
    Log::set_console(true);
    ::testing::internal::CaptureStderr();
    Log::info("hello");
    Log::error("bad");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] hello\n[error] bad\n");
}

TEST(Log, ConsoleLevelHidesLowerLinesFromTheConsoleOnly) {
    testing::LogCapture log;
    testing::TraceCapture trace;
    Log::set_console(true);
    Log::set_console_level(LogLevel::warning);
    ::testing::internal::CaptureStderr();
    Log::info("quiet");
    Log::warning("shown");
    std::string console = ::testing::internal::GetCapturedStderr();
    // Restored before the checks, because the level outlasts this test.
    Log::set_console_level(LogLevel::info);
    EXPECT_EQ(console, "[warning] shown\n");
    // Both lines still reach the sink and the trace; the level filters neither.
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(trace.of_kind("log").size(), 2u);
}

}  // namespace
}  // namespace engine
