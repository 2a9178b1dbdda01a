/*
 * Checks the store, site and more-games addresses built by the Android and iOS ad-unit components,
 * then loads the facade template from the assets folder to see that it carries the Android one.
 * The components are created in a live scene, and their inputs are the app identifier, a virtual
 * store identifier and the texts passed in.
 */
#include <gtest/gtest.h>

#include "ads/plugin/main/AdUnitsAndroid.hpp"
#include "ads/plugin/main/AdUnitsiOS.hpp"
#include "ads/register_ads.hpp"
#include "engine/app/app.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene_io/loader.hpp"
#include "engine/scene_io/registry.hpp"
#include "tests/support/fresh_context.hpp"

using QiroPlugin::Main::AdUnitsAndroid;
using QiroPlugin::Main::AdUnitsiOS;

namespace {

// An iOS component whose store identifier is set, the way the scene loader would.
struct StoreIdiOS : AdUnitsiOS {
    // Left empty until a test fills it, after the component has been added to its object.
    std::string id;
    std::string GetStoreIdentifier() override { return id; }
};

class AdUnitsTest : public ::testing::Test {
  protected:
    // Made current before the test body runs, so the objects are created in this test's own scene.
    void SetUp() override { scene.make_current(); }
    test_support::FreshContext context;  // first: what follows lives in it
    engine::Scene scene;
};

}  // namespace

TEST_F(AdUnitsTest, AndroidAddressesUseThePackageIdentifier) {
    // Each row holds the inputs and the three exact addresses expected. In "R&D #1? 50%+" the
    // percent sign must become %25 too, or it would read as the start of an escape. An empty input
    // leaves its part blank and the rest of the address intact.
    struct Case {
        const char* package;
        const char* site;
        const char* developer;
        const char *rate, *siteUrl, *more;
    } cases[] = {
        {"com.qiro.mobgates", "https://qiro.games", "Qiro Games", "market://details?id=com.qiro.mobgates",
         "https://qiro.games/game/com.qiro.mobgates", "market://search?q=pub:Qiro%20Games"},
        // Reserved characters stay inside their value: the query is not cut at '&' or '#'.
        {"com.q&a", "https://s", "R&D #1? 50%+", "market://details?id=com.q%26a", "https://s/game/com.q%26a",
         "market://search?q=pub:R%26D%20%231%3F%2050%25%2B"},
        {"com.qiro.mobgates", "", "", "market://details?id=com.qiro.mobgates", "/game/com.qiro.mobgates",
         "market://search?q=pub:"},
        {"", "https://qiro.games", "x", "market://details?id=", "https://qiro.games/game/",
         "market://search?q=pub:x"},
    };
    auto* units = scene.create_object("_QiroManager")->add_component<AdUnitsAndroid>();
    for (const auto& c : cases) {
        // One component serves all rows while the identifier changes under it, so a value cached
        // from an earlier row would fail here.
        engine::App::set_identifier(c.package);
        EXPECT_EQ(units->GetStoreIdentifier(), c.package);
        EXPECT_EQ(units->GetUrlRate(), c.rate);
        EXPECT_EQ(units->GetUrlSite(c.site), c.siteUrl);
        EXPECT_EQ(units->GetUrlMoreGames(c.developer), c.more);
    }
}

TEST_F(AdUnitsTest, IosAddressesUseTheStoreIdentifierThroughItsVirtualSlot) {
    auto* plain = scene.create_object("a")->add_component<AdUnitsiOS>();
    // Empty identifier: the rate address ends in "/app/id", the site address in "/ios/".
    EXPECT_EQ(plain->GetStoreIdentifier(), "");
    // Only the two ends of the address are pinned; the part between them is left open.
    EXPECT_TRUE(plain->GetUrlRate().starts_with("itms-apps://"));
    EXPECT_TRUE(plain->GetUrlRate().ends_with("/app/id"));
    EXPECT_EQ(plain->GetUrlSite(""), "/ios/");
    EXPECT_EQ(plain->GetUrlMoreGames("Qiro Games"), "");

    auto* set = scene.create_object("b")->add_component<StoreIdiOS>();
    // The override is reached through the base class's own address methods, so "1234567" shows up
    // in both addresses only if they call it virtually.
    set->id = "1234567";
    EXPECT_TRUE(set->GetUrlRate().ends_with("/app/id1234567"));
    EXPECT_EQ(set->GetUrlSite("https://qiro.games"), "https://qiro.games/ios/1234567");
    EXPECT_EQ(set->GetUrlMoreGames(""), "");
}

TEST(FacadeTemplate, CarriesTheAndroidAdUnitDataForThePluginPath) {
    auto& reg = engine::scene_io::Registry::global();
    engine::scene_io::register_engine_components(reg);
    register_ads_components(reg);
    engine::Scene scene;
    scene.make_current();
    auto result = engine::scene_io::instantiate(scene, MOBGATES_SOURCE_DIR "/assets/_QiroManager.json",
                                                {.create = false});
    ASSERT_TRUE(result) << result.error->to_string();
    // Must stop the test on failure, because the lines below index the first root.
    ASSERT_EQ(result.roots.size(), 1u);
    EXPECT_EQ(result.roots[0]->name(), "_QiroManager");
    EXPECT_NE(result.roots[0]->get_component<AdUnitsAndroid>(), nullptr);
}
