#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/sdk/sdk_test_support.hpp"

namespace {

using namespace sdk::analytics;

class AnalyticsTest : public sdk_test::SdkFixture {
  protected:
    void SetUp() override {
        SdkFixture::SetUp();
        dir = std::filesystem::temp_directory_path() / ("mobgates_analytics_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        SdkFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(AnalyticsTest, EveryFormKeepsItsValuesAndTypesInTheLogTheFileAndTheTrace) {
    Analytics::set_log_file(dir / "analytics.jsonl");
    Analytics::log_event(event::login);
    Analytics::log_event("a", "text", "x y");
    Analytics::log_event("b", "i", int32_t{-7});
    Analytics::log_event("c", "l", int64_t{1} << 40);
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
    Analytics::log_event("third");
    auto back = Analytics::read_log(file);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].name, "first");
    EXPECT_EQ(back[2].name, "third");
}

TEST_F(AnalyticsTest, AnUnwritableLogIsReportedOnceAndEventsGoOn) {
    Analytics::set_log_file(dir / "no" / "such" / "dir" / "analytics.jsonl");
    Analytics::log_event("a");
    Analytics::log_event("b");
    int errors = 0;
    for (auto& [level, text] : log.lines) errors += level == engine::LogLevel::error;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Analytics::recorded().size(), 2u);
}

}  // namespace
