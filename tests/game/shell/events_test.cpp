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

// What a list does with its handlers (equality, order, duplicates, changes during a send) is the engine's
// event list, tested with it; here, the hub's own lists and senders.
TEST_F(EventsTest, EveryListStartsWithItsOwnNoOpThatStaysFirstAndIsNeverRemoved) {
    auto first = [](const auto& list) { return (*list.handlers())[0]; };
    const auto click0 = first(C_Events::E_ButtonClick);
    const auto ok0 = first(C_Events::E_MobSelectOK);
    const auto none0 = first(C_Events::E_MobSelectNONE);
    const auto music0 = first(C_Events::E_MusicStart);
    // A no-op: sending to a list that holds only it reaches nobody and fails nowhere.
    click0(Button::goQuit);
    ok0(3);
    none0();
    music0();
    C_Events::SendButtonClick(Button::goQuit);
    C_Events::SendMobSelectOK(3);
    C_Events::SendMobSelectNONE();
    C_Events::SendMusicStart();
    EXPECT_TRUE(journal.empty());
    // No handler of a receiver equals it, so no unsubscribe can take it out, and it stays ahead of them.
    EXPECT_FALSE(click0 == click(a));
    C_Events::E_ButtonClick.subscribe(click(a));
    C_Events::E_MobSelectOK.subscribe(MobHandler::bind<&Receiver::OnMobSelectOK>(&a));
    EXPECT_TRUE(first(C_Events::E_ButtonClick) == click0);
    EXPECT_TRUE(first(C_Events::E_MobSelectOK) == ok0);
    C_Events::SendButtonClick(Button::goLev_3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:7"}));
    drain(C_Events::E_ButtonClick, click(a));
    drain(C_Events::E_MobSelectOK, MobHandler::bind<&Receiver::OnMobSelectOK>(&a));
    EXPECT_GE(C_Events::E_ButtonClick.size(), 1u);
    EXPECT_TRUE(first(C_Events::E_ButtonClick) == click0);
    EXPECT_TRUE(first(C_Events::E_MobSelectOK) == ok0);
    EXPECT_TRUE(first(C_Events::E_MobSelectNONE) == none0);
    EXPECT_TRUE(first(C_Events::E_MusicStart) == music0);
}

TEST_F(EventsTest, SendButtonClickPassesTheButtonToEveryHandlerInOrder) {
    C_Events::E_ButtonClick.subscribe(click(a));
    C_Events::E_ButtonClick.subscribe(ClickHandler::bind<&Receiver::OnOther>(&b));
    C_Events::E_ButtonClick.subscribe(click(c));
    C_Events::SendButtonClick(Button::goLev_3);
    C_Events::SendButtonClick(Button::goBack);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:7", "b:other", "c:7", "a:1", "b:other", "c:1"}));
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
