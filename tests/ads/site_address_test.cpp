#include "ads/site_address.hpp"

#include <gtest/gtest.h>

namespace {

// The app's page goes into the path of the site's address; what follows the path stays the site's.
TEST(SitePage, ThePathGoesBeforeAQueryOrAFragment) {
    struct Case {
        const char* site;
        const char* page;
    };
    for (const auto& c : {
             Case{"https://qiro.example", "https://qiro.example/game/com.qiro.mobgates"},
             Case{"https://qiro.example/?ref=game", "https://qiro.example/game/com.qiro.mobgates?ref=game"},
             Case{"https://qiro.example/games?ref=a&b=c#top",
                  "https://qiro.example/games/game/com.qiro.mobgates?ref=a&b=c#top"},
             Case{"https://qiro.example/#top", "https://qiro.example/game/com.qiro.mobgates#top"},
             Case{"https://qiro.example/", "https://qiro.example/game/com.qiro.mobgates"},
             Case{"", "/game/com.qiro.mobgates"},
         })
        EXPECT_EQ(ads::site_page(c.site, "/game/com.qiro.mobgates"), c.page) << c.site;
}

}  // namespace
