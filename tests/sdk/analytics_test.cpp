/*
 * Checks that analytics events come out the same in the three places they go: the list in memory,
 * the log file with one JSON object per line, and the trace. Most tests set a log file in a
 * temporary folder, log events and read the file back with `read_log`. The others give the log a
 * bad start, such as a missing folder, a pipe or a torn last line, and expect one report while
 * events are still recorded. The client is static, so `clear` stands in for a restart within a
 * test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/sdk/sdk_test_support.hpp"
#include "tests/support/test_dir.hpp"

namespace {

using namespace sdk::analytics;

class AnalyticsTest : public sdk_test::SdkFixture {
  protected:
    test_support::TestDir folder;
    // Initialised from `folder`, which therefore has to be declared first.
    const std::filesystem::path& dir = folder.path();
};

TEST_F(AnalyticsTest, EveryFormKeepsItsValuesAndTypesInTheLogTheFileAndTheTrace) {
    Analytics::set_log_file(dir / "analytics.jsonl");
    Analytics::log_event(event::login);
    Analytics::log_event("a", "text", "x y");
    Analytics::log_event("b", "i", int32_t{-7});
    // 2 to the power of 40 does not fit in 32 bits, so a value narrowed to `int` on the way would
    // not compare equal.
    Analytics::log_event("c", "l", int64_t{1} << 40);
    // Widening the float 0.4 to double gives 0.4000000059604645. The checks below want exactly
    // that value, so neither the file nor the trace may round it back to 0.4.
    Analytics::log_event("d", "f", static_cast<double>(0.4f));
    Analytics::log_event(
        "e", {Parameter("p", int64_t{5}), Parameter("q", "s"), Parameter("r", 3.140000104904175)});

    std::vector<Event> want = {
        {"login", {}},
        {"a", {Parameter("text", "x y")}},
        {"b", {Parameter("i", int32_t{-7})}},
        {"c", {Parameter("l", int64_t{1} << 40)}},
        {"d", {Parameter("f", 0.4000000059604645)}},
        {"e", {Parameter("p", int64_t{5}), Parameter("q", "s"), Parameter("r", 3.140000104904175)}},
    };
    EXPECT_EQ(Analytics::recorded(), want);
    EXPECT_EQ(Analytics::read_log(dir / "analytics.jsonl"), want) << "the file reads back exactly";

    auto t = trace.of_kind("analytics");
    // Stops the test here if events are missing, since the lines below index into the list. The
    // first event has no parameters, so the typed ones begin at index 2.
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[2]["params"][0]["type"], "int");
    EXPECT_EQ(t[3]["params"][0]["type"], "long");
    EXPECT_EQ(t[4]["params"][0]["type"], "double");
    EXPECT_EQ(t[4]["params"][0]["value"].get<double>(), 0.4000000059604645);
    EXPECT_NE(t[4]["params"][0]["value"].get<double>(), 0.4);
}

TEST_F(AnalyticsTest, TheLogSurvivesANewClientAndSkipsDamagedLines) {
    auto file = dir / "analytics.jsonl";
    Analytics::set_log_file(file);
    Analytics::log_event("first");
    Analytics::clear();  // a new run of the app
    Analytics::set_log_file(file);
    Analytics::log_event("second", "n", int32_t{2});
    { std::ofstream(file, std::ios::app) << "{\"name\": 3}\nnot json\n"; }
    // The stream above is closed by now, so both bad lines are in the file: one is valid JSON
    // whose name is not a string, the other is no JSON at all. Of five lines, three must come
    // back.
    Analytics::log_event("third");
    auto back = Analytics::read_log(file);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].name, "first");
    EXPECT_EQ(back[2].name, "third");
}

TEST_F(AnalyticsTest, AnUnwritableLogIsReportedOnceAndEventsGoOn) {
    // The parent folders do not exist, so the file cannot be created.
    Analytics::set_log_file(dir / "no" / "such" / "dir" / "analytics.jsonl");
    Analytics::log_event("a");
    Analytics::log_event("b");
    int errors = 0;
    // The comparison adds 1 for each error and 0 for any other level; two events must still give a
    // single error.
    for (auto& [level, text] : log.lines) errors += level == engine::LogLevel::error;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Analytics::recorded().size(), 2u);
}

// A pipe in the place of the log would take events until it is full and then hold the game at the next one:
// it is refused like an unwritable log, and the events go on.
TEST_F(AnalyticsTest, APipeInThePlaceOfTheLogIsRefused) {
    const std::filesystem::path pipe = dir / "analytics.jsonl";
    // Some file systems cannot hold a pipe; there the test is skipped, not failed.
    if (::mkfifo(pipe.c_str(), 0644) != 0 || !std::filesystem::is_fifo(pipe))
        GTEST_SKIP() << "this file system has no pipes";
    Analytics::set_log_file(pipe);
    for (int i = 0; i < 10; ++i) Analytics::log_event("a");
    int errors = 0;
    for (auto& [level, text] : log.lines)
        errors +=
            level == engine::LogLevel::error && text.find("it is a pipe, not a file") != std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Analytics::recorded().size(), 10u);
    // Refusing the pipe must not replace it with a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// A log that a full disk or a crash left in half a line is cut back to its last whole line when it is
// opened, so the next event starts a line of its own; a log that ends well is left as it is.
TEST_F(AnalyticsTest, ATornLastLineIsCutBackAtOpen) {
    const std::string whole = R"({"t":0,"name":"first","params":[]})"
                              "\n";
    // `before` is the file as the last run left it and `kept` is the part that must survive at its
    // start. The 10000-byte case makes the search for the last line end go far back from the end
    // of the file.
    struct Case {
        const char* name;
        std::string before, kept;
        bool warned;
    } cases[] = {
        {"half a line after a whole one", whole + R"({"t":1,"na)", whole, true},
        {"nothing but half a line", R"({"t":1,"name":"x","par)", "", true},
        {"a long torn line", whole + std::string(10000, 'x'), whole, true},
        {"whole lines", whole, whole, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "analytics.jsonl";
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << c.before; }
        // Ends the run of the previous case, so `recorded` holds only this case's event although
        // the file may hold older ones.
        Analytics::clear();
        log.lines.clear();
        Analytics::set_log_file(file);
        Analytics::log_event("next");
        std::ifstream in(file, std::ios::binary);
        const std::string after(std::istreambuf_iterator<char>(in), {});
        ASSERT_GE(after.size(), c.kept.size());
        EXPECT_EQ(after.substr(0, c.kept.size()), c.kept);
        // The first line end after the kept part must be the file's last byte, which rules out
        // both a leftover of the torn line and a second new line.
        EXPECT_EQ(after.find('\n', c.kept.size()), after.size() - 1)
            << "the new event is one line of its own";
        auto back = Analytics::read_log(file);
        ASSERT_FALSE(back.empty());
        EXPECT_EQ(back.back().name, "next");
        EXPECT_EQ(log.contains("half a line"), c.warned);
        EXPECT_EQ(Analytics::recorded(), (std::vector<Event>{{"next", {}}})) << "this run's events only";
    }
}

// A batch reaches the file whole when it ends, not event by event.
TEST_F(AnalyticsTest, ABatchIsWrittenWhenItEnds) {
    const auto file = dir / "analytics.jsonl";
    Analytics::set_log_file(file);
    Analytics::log_event("before");
    {
        Analytics::Batch batch;
        Analytics::log_event("a");
        Analytics::log_event("b", "n", int32_t{2});
        // Only "before" is in the file while the batch is open; "a" and "b" follow when `batch`
        // goes out of scope, in the order they were logged.
        EXPECT_EQ(Analytics::read_log(file).size(), 1u);
    }
    auto back = Analytics::read_log(file);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].name, "a");
    EXPECT_EQ(back[2].name, "b");
    EXPECT_EQ(Analytics::recorded(), back);
}

}  // namespace
