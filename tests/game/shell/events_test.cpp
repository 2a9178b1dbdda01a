#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/C_Events.hpp"

namespace {

using Button = C_Enums::Button;
using ClickHandler = C_Events::ButtonClick::Handler;
using MobHandler = C_Events::MobSelectOK::Handler;
using NoneHandler = C_Events::MobSelectNONE::Handler;

// Records every call into one shared journal, so the order across receivers shows.
struct Receiver {
    std::string name;
    std::vector<std::string>* journal;
    void OnButtonClick(Button b) { journal->push_back(name + ":" + std::to_string(static_cast<int>(b))); }
    void OnOther(Button) { journal->push_back(name + ":other"); }
    void OnMobSelectOK(int32_t id) { journal->push_back(name + ":mob" + std::to_string(id)); }
    void OnMobSelectNONE() { journal->push_back(name + ":none"); }
};

ClickHandler click(Receiver& r) {
    return ClickHandler::bind<&Receiver::OnButtonClick>(&r);
}

template <class List, class Handler>
void drain(List& list, Handler h) {
    for (;;) {
        const auto n = list.size();
        list.unsubscribe(h);
        if (list.size() == n) return;
    }
}

// Every test leaves the hub as it found it: the lists are static and shared by the whole program.
class EventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        base_click = C_Events::E_ButtonClick.size();
        base_ok = C_Events::E_MobSelectOK.size();
        base_none = C_Events::E_MobSelectNONE.size();
    }
    void TearDown() override {
        for (auto* r : {&a, &b, &c}) {
            drain(C_Events::E_ButtonClick, click(*r));
            drain(C_Events::E_ButtonClick, ClickHandler::bind<&Receiver::OnOther>(r));
            drain(C_Events::E_MobSelectOK, MobHandler::bind<&Receiver::OnMobSelectOK>(r));
            drain(C_Events::E_MobSelectNONE, NoneHandler::bind<&Receiver::OnMobSelectNONE>(r));
        }
        EXPECT_EQ(C_Events::E_ButtonClick.size(), base_click);
        EXPECT_EQ(C_Events::E_MobSelectOK.size(), base_ok);
        EXPECT_EQ(C_Events::E_MobSelectNONE.size(), base_none);
    }

    std::vector<std::string> journal;
    Receiver a{"a", &journal}, b{"b", &journal}, c{"c", &journal};
    std::size_t base_click = 0, base_ok = 0, base_none = 0;
};

TEST_F(EventsTest, EveryListStartsWithItsOwnNoOpAndSendsWithoutSubscribers) {
    for (auto n : {C_Events::E_ButtonClick.size(), C_Events::E_MobSelectOK.size(),
                   C_Events::E_MobSelectNONE.size(), C_Events::E_MusicStart.size()})
        EXPECT_GE(n, 1u);
    C_Events::SendButtonClick(Button::goQuit);
    C_Events::SendMobSelectOK(3);
    C_Events::SendMobSelectNONE();
    C_Events::SendMusicStart();
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventsTest, HandlersMadeSeparatelyFromTheSameReceiverAndOperationAreEqual) {
    EXPECT_EQ(click(a), click(a));
    EXPECT_FALSE(click(a) == click(b));
    EXPECT_FALSE(click(a) == ClickHandler::bind<&Receiver::OnOther>(&a));

    C_Events::E_ButtonClick.subscribe(click(a));
    C_Events::E_ButtonClick.unsubscribe(click(a));  // a fresh value, as the mob pool unsubscribes
    C_Events::SendButtonClick(Button::goMenu);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EventsTest, HandlersRunInSubscriptionOrderAndOneUnsubscribeRemovesTheLaterDuplicate) {
    C_Events::E_ButtonClick.subscribe(click(a));
    C_Events::E_ButtonClick.subscribe(click(b));
    C_Events::E_ButtonClick.subscribe(click(a));
    C_Events::SendButtonClick(Button::goLev_3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:7", "b:7", "a:7"}));

    journal.clear();
    C_Events::E_ButtonClick.unsubscribe(click(a));
    C_Events::SendButtonClick(Button::goLev_3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:7", "b:7"}));
}

TEST_F(EventsTest, UnsubscribingWhatWasNeverSubscribedChangesNothing) {
    C_Events::E_ButtonClick.subscribe(click(a));
    auto before = C_Events::E_ButtonClick.handlers();
    C_Events::E_ButtonClick.unsubscribe(click(b));
    C_Events::E_ButtonClick.unsubscribe(ClickHandler::bind<&Receiver::OnOther>(&a));
    EXPECT_EQ(C_Events::E_ButtonClick.handlers(), before);  // not even replaced
}

// A handler that changes the list while a send is under way changes only later sends.
struct SelfRemover {
    std::vector<std::string>* journal;
    Receiver* newcomer;
    void OnButtonClick(Button) {
        journal->push_back("self");
        C_Events::E_ButtonClick.unsubscribe(ClickHandler::bind<&SelfRemover::OnButtonClick>(this));
        C_Events::E_ButtonClick.subscribe(click(*newcomer));
    }
};

TEST_F(EventsTest, AHandlerThatUnsubscribesItselfDuringASendDoesNotChangeThatSend) {
    SelfRemover self{&journal, &c};
    C_Events::E_ButtonClick.subscribe(ClickHandler::bind<&SelfRemover::OnButtonClick>(&self));
    C_Events::E_ButtonClick.subscribe(click(b));

    C_Events::SendButtonClick(Button::goBack);
    EXPECT_EQ(journal, (std::vector<std::string>{"self", "b:1"}));

    journal.clear();
    C_Events::SendButtonClick(Button::goBack);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:1", "c:1"}));
}

TEST_F(EventsTest, MobEventsPassTheIdAndReachOnlyTheirOwnList) {
    C_Events::E_MobSelectOK.subscribe(MobHandler::bind<&Receiver::OnMobSelectOK>(&a));
    C_Events::E_MobSelectNONE.subscribe(NoneHandler::bind<&Receiver::OnMobSelectNONE>(&b));
    C_Events::SendMobSelectOK(5);
    C_Events::SendMobSelectNONE();
    C_Events::SendMusicStart();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:mob5", "b:none"}));
}

}  // namespace
