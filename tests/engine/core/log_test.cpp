#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include "tests/engine/engine_test_support.hpp"

namespace engine {
namespace {

TEST(Log, SecretsAreRedactedInSinksAndTrace) {
    testing::LogCapture log;
    testing::TraceCapture trace;
    Secrets::add("tok-123");
    Secrets::add("tok-123456");  // longer one containing the first
    Log::warning("token tok-123456 and tok-123");
    Trace::emit("custom", {{"nested", {{"list", {"x tok-123 y"}}}}});
    Secrets::clear();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].second, "token [redacted] and [redacted]");
    auto logged = trace.of_kind("log");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0]["level"], "warning");
    EXPECT_EQ(logged[0]["text"], "token [redacted] and [redacted]");
    for (const auto& line : trace.raw) EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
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
    Log::set_console_level(LogLevel::info);
    EXPECT_EQ(console, "[warning] shown\n");
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(trace.of_kind("log").size(), 2u);
}

}  // namespace
}  // namespace engine
