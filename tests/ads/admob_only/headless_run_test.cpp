// SPDX-License-Identifier: MIT
// The mobgates command itself, headless, with the real scene and templates and a simulated network.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/command.hpp"
#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "tests/sdk/sdk_test_support.hpp"
#include "tests/support/fresh_context.hpp"
#include "tests/support/test_dir.hpp"

namespace {

class HeadlessRunTest : public ::testing::Test {
  protected:
    // Each run in a context of its own, with the log watched.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), "mobgates");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        test_support::FreshContext context;
        engine::Log::add_sink(&log);
        const int code = mobgates::run_command(static_cast<int>(argv.size()), argv.data(), &context.get());
        engine::Log::remove_sink(&log);
        return code;
    }
    std::vector<nlohmann::json> trace() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "trace.jsonl");
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    std::string token() {
        std::ifstream in(std::filesystem::path(MOBGATES_SOURCE_DIR) / "assets" / "_QiroManager.json");
        return nlohmann::json::parse(in)["components"][0]["m_qiroAdsToken"];
    }
    test_support::TestDir folder;
    const std::filesystem::path& dir = folder.path();
    sdk_test::LogLines log;
};

TEST_F(HeadlessRunTest, BannersFailingWithANetworkErrorRestartAfter10To21SecondsOnTheMainThread) {
    std::ofstream(dir / "sim.json") << R"({"units": {"*": {"fail": "Network Error", "latency": 1.0}}})";
    ASSERT_EQ(run({"--headless", "--seconds", "40", "--seed", "5", "--ads-sim", (dir / "sim.json").string(),
                   "--trace", (dir / "trace.jsonl").string(), "--data-dir", (dir / "data").string()}),
              0);
    std::vector<std::pair<double, std::string>> banner;  // (time, op unit)
    for (auto& e : trace())
        if (e["kind"] == "ad" && e.value("format", "") == "banner")
            banner.emplace_back(e["t"], e.value("op", "") + " " + e.value("unit", ""));
    // Test mode: the two upper tiers have no unit, the low tier the public test unit.
    const std::string low = "ca-app-pub-3940256099942544/6300978111";
    ASSERT_GE(banner.size(), 7u);
    EXPECT_EQ(banner[0].second, "load ");
    EXPECT_EQ(banner[5].second, "failed " + low);
    double low_failed = banner[5].first;
    // The two units without an identifier failed with "Invalid Request" whatever "*" says; only the low
    // tier's view, failed with a network error, goes, then one restart from the top.
    std::vector<std::string> next;
    double restart = -1;
    for (std::size_t i = 6; i < banner.size(); ++i) {
        next.push_back(banner[i].second);
        if (banner[i].second == "load " && restart < 0) restart = banner[i].first;
    }
    EXPECT_EQ(std::vector<std::string>(next.begin(), next.begin() + 2),
              (std::vector<std::string>{"hide " + low, "destroy " + low}));
    ASSERT_GT(restart, 0);
    EXPECT_GE(restart - low_failed, 10.0 - 0.02);
    EXPECT_LE(restart - low_failed, 21.0 + 0.02);
    EXPECT_EQ(sdk::mobile_ads::MobileAds::events_off_main_thread(), 0u);

    const std::string secret = token();
    std::ifstream in(dir / "trace.jsonl");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find(secret), std::string::npos);
    ASSERT_FALSE(log.lines.empty()) << "the run's log is watched";
    EXPECT_FALSE(log.contains(secret));
    std::ifstream analytics(dir / "data" / "analytics.jsonl");
    std::string events((std::istreambuf_iterator<char>(analytics)), {});
    EXPECT_NE(events.find("\"level_up\""), std::string::npos) << "the start-up batch is in the durable log";
}

TEST_F(HeadlessRunTest, TheInputScriptAnswersTheQuitDialogAndTheAppEnds) {
    // The quit button of the menu, then the dialog's exit answer.
    std::ofstream(dir / "in.txt") << "0.5 answer quit 1\n1.0 tap @goQuit\n";
    ASSERT_EQ(run({"--headless", "--seconds", "10", "--input", (dir / "in.txt").string(), "--trace",
                   (dir / "trace.jsonl").string(), "--data-dir", (dir / "data").string()}),
              0);
    auto events = trace();
    ASSERT_FALSE(events.empty());
    bool quit_object = false, dialog = false;
    double quit_at = -1;
    for (auto& e : events) {
        if (e["kind"] == "quit") quit_at = e["t"];
        if (e["kind"] == "java" && e["method"] == "AppTryQuitShow") dialog = true;
        if (e["kind"] == "java" && e["op"] == "new" && e["class"] == "com.qiroplugin.support.Quit")
            quit_object = true;
    }
    EXPECT_TRUE(dialog);
    EXPECT_TRUE(quit_object);
    EXPECT_GT(quit_at, 1.0);
    EXPECT_LT(quit_at, 1.5) << "the run ends in the frame of the answer";
    for (auto& e : events) EXPECT_LE(e["t"].get<double>(), quit_at) << "nothing runs after the quit frame";
}

TEST_F(HeadlessRunTest, APlayThroughTheMenuAsksForInterstitialsWithinTheIntervalAndQuitsOnlyOnExit) {
    // Esc and Continue keep the app; the menu button of a round (the Back key) asks for an interstitial, the
    // second request inside the interval is held back without a report, a later one shows again; 7 exits.
    std::ofstream(dir / "in.txt")
        << "0.2 answer quit -1\n0.5 tap @goQuit\n1.0 answer quit 0\n1.2 tap @goQuit\n"
           "3.5 tap @goLev_1\n6.0 key back\n9.0 tap @goLev_2\n12.0 key back\n"
           "55.0 tap @goLev_3\n58.0 key back\n62.0 answer quit 7\n62.5 tap @goQuit\n";
    ASSERT_EQ(run({"--headless", "--seconds", "70", "--input", (dir / "in.txt").string(), "--trace",
                   (dir / "trace.jsonl").string(), "--data-dir", (dir / "data").string()}),
              0);
    std::vector<std::string> seen;  // the analytics, the quit answers and the end, in order
    std::vector<double> shows;
    for (auto& e : trace()) {
        if (e["kind"] == "analytics" && e["name"] == "InterShow") {
            seen.push_back("InterShow " + e["params"][0]["value"].get<std::string>());
        } else if (e["kind"] == "analytics") {
            seen.push_back(e["name"].get<std::string>());
        } else if (e["kind"] == "log" && e["level"] == "error") {
            seen.push_back(e["text"].get<std::string>());
        } else if (e["kind"] == "java" && e["op"] == "new" && e["class"] == "com.qiroplugin.support.Quit") {
            seen.push_back("new " + e["class"].get<std::string>());
        } else if (e["kind"] == "quit") {
            seen.push_back("quit");
        } else if (e["kind"] == "ad" && e["op"] == "show" && e["format"] == "interstitial") {
            shows.push_back(e.value("run_t", e["t"].get<double>()));  // the first ad holds game time back
        }
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"login", "progress", "post_score", "join_group", "level_up",
                                        "pressed the button \"Esc\"", "pressed the button \"Continue\"",
                                        "InterShow true", "InterShow true", "pressed the button \"Exit\"",
                                        "new com.qiroplugin.support.Quit", "quit"}));
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_NEAR(shows[0], 6.0, 0.05);
    EXPECT_NEAR(shows[1], 58.0, 0.05);
}

TEST_F(HeadlessRunTest, ABadSimulationFileIsAUsageErrorNamingTheKey) {
    struct Case {
        const char* file;
        const char* named;  // regular expression on standard error
    };
    // The "java" part is read by the plugin's side, not by the ad network.
    for (const Case& c :
         {Case{R"({"units": {"*": {"latency": "soon"}}})", "units\\.\\*\\.latency"},
          Case{R"({"units": {"x": {"fill": 1}}})", "units\\.x\\.fill"},
          Case{R"({"java": {"ready_after": "soon"}})", "java\\.ready_after"},
          Case{R"({"java": {"ready_after": -1}})", "java\\.ready_after"},
          Case{R"({"java": 3})", "java: expected an object"},
          Case{R"({"units": {"*": {"fill": tru}}})", "not valid JSON \\(at line 1, column 2[0-9]"},
          // Too large for a double: the parser's own error, still with the file and the key.
          Case{R"({"units": {"i2": {"latency": 1e400}}})",
               "sim\\.json: units\\.i2\\.latency: number too large"},
          Case{R"({"units": {"r": {"answers": ["fill", 1e999]}}})",
               "sim\\.json: units\\.r\\.answers\\[1\\]: number"},
          Case{R"({"java": {"ready_after": -1e400}})", "sim\\.json: java\\.ready_after: number too large"},
          Case{R"({"units": {"x": {"answers": [true]}}})", "units\\.x\\.answers\\[0\\]"},
          // Every key is known or refused, with the one most likely meant.
          Case{R"({"units": {"*": {"latancy": 1}}})",
               "sim\\.json: units\\.\\*\\.latancy: unknown key; did you mean latency\\?"},
          Case{R"({"unit": {}})", "sim\\.json: unit: unknown key; did you mean units\\?"},
          Case{R"({"java": {"readyafter": 1}})",
               "sim\\.json: java\\.readyafter: unknown key; did you mean ready_after\\?"},
          Case{R"({"units": {"*": {"colour": 1}}})", "sim\\.json: units\\.\\*\\.colour: unknown key\n"},
          Case{R"({"units": {"*": {"fail": ""}}})",
               "sim\\.json: units\\.\\*\\.fail: expected a failure text"},
          // A key given twice is refused, not settled by whichever comes last.
          Case{R"({"units": {"a": {"latency": 1, "latency": 2}}})",
               "sim\\.json: units\\.a\\.latency: duplicate key"},
          Case{R"({"units": {"a": {}, "a": {}}})", "sim\\.json: units\\.a: duplicate key"},
          // Control bytes from the file reach the terminal escaped.
          Case{"{\"units\": {\"*\": {\"lat\\u001b[2Jency\": 1}}}",
               "units\\.\\*\\.lat\\\\x1b\\[2Jency: unknown key"}}) {
        SCOPED_TRACE(c.file);
        std::ofstream(dir / "sim.json") << c.file;
        // The run returns its usage error rather than ending the process, and no frame runs.
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({"--headless", "--seconds", "1", "--ads-sim", (dir / "sim.json").string(), "--trace",
                       (dir / "trace.jsonl").string()}),
                  2);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), ::testing::ContainsRegex(c.named));
        for (const auto& e : trace()) EXPECT_EQ(e["frame"], 1) << e.dump();
    }
}

}  // namespace
