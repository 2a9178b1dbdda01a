// SPDX-License-Identifier: MIT
// A scene with the ad service made from templates written for the test: the use flags, test mode and
// intervals are set as a template would set them, and the facade clones the templates as in a run.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "ads/admob_only/Platforms.hpp"
#include "ads/admob_only/QiroSDKOnlyAdmob.hpp"
#include "ads/facade/QSupport.hpp"
#include "ads/facade/QiroManager.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/app.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/random.hpp"
#include "engine/core/screen.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "tests/sdk/sdk_test_support.hpp"
#include "tests/support/test_dir.hpp"

namespace ads_test {

using Manager = QiroSDKOnlyAdmob::QiroSDKOnlyAdmob;

inline const char* kToken = "qat_test_5ecret_T0ken";

struct AdsSetup {
    bool banners = true, inters = true, reward = true;
    bool test = false;
    bool coppa = false;
    float inter_period = 30, reward_period = 20;
    std::string site = "https://qiro.example";
    std::string developer = "QiroGames";
    std::string app = "com.qiro.mobgates";
    // Unit identifiers when test mode is off: banners b0 b1 b2, interstitials i0 i1 i2, reward r.
};

class AdsFixture : public sdk_test::SdkFixture {
  protected:
    void SetUp() override {
        SdkFixture::SetUp();
        reset_ads();
        static bool registered = false;
        if (!registered) {
            auto& reg = engine::scene_io::Registry::global();
            engine::scene_io::register_engine_components(reg);
            register_ads_components(reg);
            registered = true;
        }
        folder.emplace();  // a fresh one also when a table test sets up again
        root = folder->path();
        engine::Resources::set_root(root);
        engine::Random::seed(11);
    }
    void TearDown() override {
        SdkFixture::TearDown();
        reset_ads();
        folder.reset();
    }
    static void reset_ads() {
        Manager::reset_for_tests();
        QiroManager::reset_for_tests();
        QSupport::reset_for_tests();
    }

    void write_templates(const AdsSetup& s) {
        nlohmann::json facade = {{"name", "_QiroManager"},
                                 {"components",
                                  {{{"type", "QiroManager"},
                                    {"m_isTesting", s.test},
                                    {"m_qiroAdsAccountId", "acc-1"},
                                    {"m_qiroAdsToken", kToken},
                                    {"m_urlYourSite", s.site}}}}};
        nlohmann::json admob = {{"name", "_QiroSDKOnlyAdmob"},
                                {"components",
                                 {{{"type", "QiroSDKOnlyAdmob"},
                                   {"m_isTest", s.test},
                                   {"m_forChildrenUnder13YearsOld", s.coppa},
                                   {"m_isUseBanners", s.banners},
                                   {"m_isUseInters", s.inters},
                                   {"m_isUseReward", s.reward},
                                   {"m_showInterPeriod", s.inter_period},
                                   {"m_showRewardPeriod", s.reward_period},
                                   {"m_developerName", s.developer},
                                   {"m_urlSite", s.site}},
                                  {{"type", "AdmobIdAndroid"},
                                   {"m_appIdentifier", s.app},
                                   {"m_admobAppID", "app-id"},
                                   {"m_bannerLow", "b0"},
                                   {"m_bannerMedium", "b1"},
                                   {"m_bannerHigh", "b2"},
                                   {"m_interLow", "i0"},
                                   {"m_interMedium", "i1"},
                                   {"m_interHigh", "i2"},
                                   {"m_rewardLow", "r"}},
                                  {{"type", "AdOverlay"}}}}};
        std::ofstream(root / "_QiroManager.json") << facade.dump(1);
        std::ofstream(root / "_QiroSDKOnlyAdmob.json") << admob.dump(1);
    }

    // The facade's first call, as the scene controller makes it; returns the ad manager.
    Manager* start(const AdsSetup& s = {}) {
        write_templates(s);
        EXPECT_EQ(QiroManager::getInstance(), nullptr) << "the creating call hands back nothing";
        facade = QiroManager::getInstance();
        EXPECT_NE(facade, nullptr);
        return Manager::getInstance();
    }

    // Unit ids of the ad trace events with this op and format, in order.
    std::vector<std::string> units(std::string_view op, std::string_view format) {
        std::vector<std::string> out;
        for (auto& e : trace.of_kind("ad"))
            if (e.value("op", "") == op && e.value("format", "") == format)
                out.push_back(e.value("unit", ""));
        return out;
    }
    std::vector<std::string> analytics_shows() {
        std::vector<std::string> out;
        for (auto& e : sdk::analytics::Analytics::recorded())
            if (e.name == "InterShow") out.push_back(std::get<std::string>(e.params.at(0).value));
        return out;
    }

    std::optional<test_support::TestDir> folder;
    std::filesystem::path root;
    QiroManager* facade = nullptr;
};

}  // namespace ads_test
