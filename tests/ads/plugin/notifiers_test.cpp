/*
 * Checks how ad events turn into error-level log lines that spell out the network and price, and
 * how the result of a rewarded video reaches the requester's callback. The tests create a notifier
 * on an object of the fixture's scene, call its event methods directly, and read the captured log
 * or a Recorder. The rewarded notifier holds one pending callback, and one component of that class
 * is also reachable through a static getter, so the life of its scene matters.
 */
#include "ads/plugin/main/Notifiers.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene.hpp"
#include "tests/ads/plugin/capture.hpp"

using namespace QiroPlugin::Main;
using QiroPlugin::Support::Enums;
using QiroPlugin::Support::Notifier;
using Net = Enums::EAdNetworkType;
using Price = Enums::EAdUnitPrice;

namespace {

class NotifierTest : public ::testing::Test {
  protected:
    void SetUp() override { scene.make_current(); }
    // Makes a new object on each call, so two calls give two separate components. The scene owns
    // them, and the returned pointer is valid only as long as the scene is.
    template <class T>
    T* make() {
        return scene.create_object("_QNotifier")->add_component<T>();
    }
    // Any word other than the first two gives the rewarded notifier.
    Notifier* make(std::string_view kind) {
        if (kind == "banner") return make<NotifierBanner>();
        if (kind == "interstitial") return make<NotifierInterstitial>();
        return make<NotifierReward>();
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& [l, t] : log.lines)
            if (l == engine::LogLevel::error) out.push_back(t);
        return out;
    }

    engine::Scene scene;
    plugin_test::LogCapture log;
};

// Counts the answers and keeps the last one. The callback is bound to this object's address, so a
// Recorder must outlive the time its callback is pending.
struct Recorder {
    int calls = 0;
    bool rewarded = false;
    std::string key, value;
    void On(bool r, std::string k, std::string v) {
        ++calls;
        rewarded = r;
        key = std::move(k);
        value = std::move(v);
    }
    QiroPlugin::Support::OnRewardedNotifier callback() {
        return QiroPlugin::Support::OnRewardedNotifier::bind<&Recorder::On>(this);
    }
};

using Event = void (*)(Notifier&);

// The lambdas in the table capture nothing, so they convert to plain function pointers and carry
// their arguments in their bodies.
struct LineCase {
    std::string_view notifier;
    Event event;
    const char* line;
};

}  // namespace

// Class, method, network and price are joined by three underscores. Enumerator names bring one of
// their own, so _ADMOB follows four while the bare code 7 follows three. An error message comes
// straight after the price, and an empty one still leaves its label. The reward flag, key and
// value are not in the line.
TEST_F(NotifierTest, EveryEventLogsOneErrorLineWithNamesOfNetworkAndPrice) {
    const LineCase cases[] = {
        {"banner", [](Notifier& n) { n.OnLoaded(Net::_ADMOB, Price::_LOW); },
         "_NotifierBanner___OnLoaded____ADMOB____LOW"},
        {"banner", [](Notifier& n) { n.OnFailedToLoad(Net::_ADMOB, Price::_LOW, "No fill"); },
         "_NotifierBanner___OnFailedToLoad____ADMOB____LOWmessageError : No fill"},
        {"banner", [](Notifier& n) { n.OnShowing(Net::_CROSS_PROMOTION, Price::_MEDIUM); },
         "_NotifierBanner___OnShowing____CROSS_PROMOTION____MEDIUM"},
        {"banner", [](Notifier& n) { n.OnClicked(Net::_EXCHANGE, Price::_HIGH); },
         "_NotifierBanner___OnClicked____EXCHANGE____HIGH"},
        {"banner", [](Notifier& n) { n.OnClosed(Net::_QIRO_ADVERTISING, Price::_LOW); },
         "_NotifierBanner___OnClosed____QIRO_ADVERTISING____LOW"},
        {"interstitial", [](Notifier& n) { n.OnFailedToLoad(Net::_FACEBOOK, Price::_HIGH, "x"); },
         "_NotifierInterstitial___OnFailedToLoad____FACEBOOK____HIGHmessageError : x"},
        {"interstitial", [](Notifier& n) { n.OnLoaded(Net::_NUVEX_ADS, Price::_MEDIUM); },
         "_NotifierInterstitial___OnLoaded____NUVEX_ADS____MEDIUM"},
        {"interstitial", [](Notifier& n) { n.OnShowing(Net::_ERROR, Price::_LOW); },
         "_NotifierInterstitial___OnShowing____ERROR____LOW"},
        {"interstitial", [](Notifier& n) { n.OnClicked(Net::_ADMOB, Price::_LOW); },
         "_NotifierInterstitial___OnClicked____ADMOB____LOW"},
        {"interstitial", [](Notifier& n) { n.OnClosed(Net::_ADMOB, Price::_HIGH); },
         "_NotifierInterstitial___OnClosed____ADMOB____HIGH"},
        // Codes without an enumerator are passed through and printed as numbers.
        {"interstitial", [](Notifier& n) { n.OnLoaded(static_cast<Net>(7), static_cast<Price>(-3)); },
         "_NotifierInterstitial___OnLoaded___7___-3"},
        {"reward", [](Notifier& n) { n.OnLoaded(Net::_ADMOB, Price::_LOW); },
         "_NotifierReward___OnLoaded____ADMOB____LOW"},
        {"reward", [](Notifier& n) { n.OnFailedToLoad(Net::_ADMOB, Price::_LOW, ""); },
         "_NotifierReward___OnFailedToLoad____ADMOB____LOWmessageError : "},
        {"reward", [](Notifier& n) { n.OnShowing(Net::_ADMOB, Price::_LOW); },
         "_NotifierReward___OnShowing____ADMOB____LOW"},
        {"reward", [](Notifier& n) { n.OnClicked(Net::_ADMOB, Price::_LOW); },
         "_NotifierReward___OnClicked____ADMOB____LOW"},
        {"reward", [](Notifier& n) { n.OnClosed(Net::_ADMOB, Price::_LOW); },
         "_NotifierReward___OnClosed____ADMOB____LOW"},
        {"reward", [](Notifier& n) { n.OnRewarded(Net::_ADMOB, Price::_LOW, true, "k", "v"); },
         "_NotifierReward___OnRewarded____ADMOB____LOW"},
        {"reward", [](Notifier& n) { n.OnRewarded(static_cast<Net>(42), Price::_HIGH, false, "", ""); },
         "_NotifierReward___OnRewarded___42____HIGH"},
    };
    for (const auto& c : cases) {
        // The fixture's log is shared by all the cases, so lines of the previous one must go
        // first.
        log.clear();
        Notifier* n = make(c.notifier);
        c.event(*n);
        EXPECT_EQ(errors(), std::vector<std::string>{c.line}) << c.line;
    }
}

TEST_F(NotifierTest, BannerAndInterstitialIgnoreRewards) {
    make<NotifierBanner>()->OnRewarded(Net::_ADMOB, Price::_LOW, true, "k", "v");
    make<NotifierInterstitial>()->OnRewarded(Net::_ADMOB, Price::_LOW, true, "k", "v");
    // Looks at lines of every level, not just errors: the call must leave no trace at all.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(NotifierTest, RewardedResultIsDeliveredExactlyOnce) {
    auto* reward = make<NotifierReward>();

    Recorder rewardedThenClosed;
    reward->SetOnRewarded(rewardedThenClosed.callback());
    reward->OnRewarded(Net::_ADMOB, Price::_LOW, true, "k", "v");
    // A close with a callback still pending would report false with empty strings. The count of 1
    // and the kept "k" and "v" show that the reward had already emptied the slot.
    reward->OnClosed(Net::_ADMOB, Price::_LOW);
    EXPECT_EQ(rewardedThenClosed.calls, 1);
    EXPECT_TRUE(rewardedThenClosed.rewarded);
    EXPECT_EQ(rewardedThenClosed.key, "k");
    EXPECT_EQ(rewardedThenClosed.value, "v");

    Recorder closedAlone;
    reward->SetOnRewarded(closedAlone.callback());
    // Without a reward before it, the close itself is the answer: false, with an empty key and
    // value. The second close finds the slot empty, so the count stays at 1.
    reward->OnClosed(Net::_ADMOB, Price::_LOW);
    reward->OnClosed(Net::_ADMOB, Price::_LOW);
    EXPECT_EQ(closedAlone.calls, 1);
    EXPECT_FALSE(closedAlone.rewarded);
    EXPECT_EQ(closedAlone.key, "");
    EXPECT_EQ(closedAlone.value, "");

    // A later request replaces one still pending: only the newest hears the result.
    Recorder first, second;
    reward->SetOnRewarded(first.callback());
    reward->SetOnRewarded(second.callback());
    // A negative result given through OnRewarded keeps its key and value, unlike one that comes
    // from a close.
    reward->OnRewarded(Net::_ADMOB, Price::_LOW, false, "a", "b");
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.key, "a");
}

TEST_F(NotifierTest, ClosedWithNothingPendingOnlyLogs) {
    auto* reward = make<NotifierReward>();
    reward->OnClosed(Net::_ADMOB, Price::_LOW);
    EXPECT_EQ(errors(), std::vector<std::string>{"_NotifierReward___OnClosed____ADMOB____LOW"});
}

TEST_F(NotifierTest, FirstRewardNotifierStaysTheInstanceUntilDestroyed) {
    // Holds only if no rewarded notifier of an earlier test is still alive.
    EXPECT_EQ(NotifierReward::getInstance(), nullptr);
    {
        engine::Scene other;
        other.make_current();
        auto* first = other.create_object("a")->add_component<NotifierReward>();
        // A second component must not take the slot over from the first.
        other.create_object("b")->add_component<NotifierReward>();
        EXPECT_EQ(NotifierReward::getInstance(), first);
    }
    // The first one went with its scene; the slot is free for the next one.
    EXPECT_EQ(NotifierReward::getInstance(), nullptr);
    // The scene that was current has just been destroyed, so the fixture's own is made current
    // again before anything is added.
    scene.make_current();
    auto* third = make<NotifierReward>();
    EXPECT_EQ(NotifierReward::getInstance(), third);
}
