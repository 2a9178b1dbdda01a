/*
 * Checks how a list of bound handlers keeps, compares and calls its entries. Two recorder objects
 * write what they were sent into one shared vector, so a single comparison shows who was called,
 * with what value and in what order. The tests cover equality by receiver and operation,
 * duplicates, changes made from inside a send, subscribing from several threads, and connections
 * that unsubscribe when they go. A new list already holds one no-op entry, so the sizes and
 * indexes expected here are one more than the subscriptions suggest.
 */
#include "engine/core/event_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Has two operations of the same signature, so equality can be tested on the operation as well as
// on the receiver. The vector is borrowed and must outlive the recorder; handlers in turn hold the
// recorder's address.
struct Recorder {
    std::vector<std::string>* calls;
    std::string name;
    void on(int v) { calls->push_back(name + ":" + std::to_string(v)); }
    void other(int v) { calls->push_back(name + ":other" + std::to_string(v)); }
};

using List = EventList<int>;
using H = List::Handler;

TEST(EventList, StartsWithOneNoopThatNothingEquals) {
    List list;
    ASSERT_EQ(list.size(), 1u);
    list.send(5);  // only the no-op
    std::vector<std::string> calls;
    Recorder r{&calls, "a"};
    // Nothing was subscribed, so this must not take the no-op away either.
    list.unsubscribe(H::bind<&Recorder::on>(&r));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE((*list.handlers())[0] == H::bind<&Recorder::on>(&r));
}

TEST(EventList, SeparatelyMadeHandlersAreEqualAndUnsubscribe) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    EXPECT_TRUE(H::bind<&Recorder::on>(&a) == H::bind<&Recorder::on>(&a));
    EXPECT_FALSE(H::bind<&Recorder::on>(&a) == H::bind<&Recorder::on>(&b));
    EXPECT_FALSE(H::bind<&Recorder::on>(&a) == H::bind<&Recorder::other>(&a)) << "another operation";

    List list;
    list.subscribe(H::bind<&Recorder::on>(&a));
    list.subscribe(H::bind<&Recorder::on>(&b));
    list.send(1);
    list.unsubscribe(H::bind<&Recorder::on>(&a));  // a fresh value for the same receiver and operation
    list.send(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "b:2"}));
}

TEST(EventList, TwiceSubscribedIsCalledTwiceAndOneUnsubscribeRemovesTheLater) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    List list;
    list.subscribe(H::bind<&Recorder::on>(&a));
    list.subscribe(H::bind<&Recorder::on>(&b));
    list.subscribe(H::bind<&Recorder::on>(&a));
    list.send(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "a:1"}));
    // The list is now no-op, a, b, a. Removing the last match leaves a at index 1 and b at index
    // 2; removing the first match would have put b at index 1.
    list.unsubscribe(H::bind<&Recorder::on>(&a));
    auto h = list.handlers();
    ASSERT_EQ(h->size(), 3u);
    EXPECT_TRUE((*h)[1] == H::bind<&Recorder::on>(&a));
    EXPECT_TRUE((*h)[2] == H::bind<&Recorder::on>(&b));
}

TEST(EventList, UnsubscribingWhatIsNotThereLeavesTheListAsItIs) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    List list;
    list.subscribe(H::bind<&Recorder::on>(&a));
    auto before = list.handlers();
    list.unsubscribe(H::bind<&Recorder::on>(&b));
    // Same receiver but another operation, so the subscribed handler must not match.
    list.unsubscribe(H::bind<&Recorder::other>(&a));
    EXPECT_EQ(list.handlers(), before) << "not even replaced";
    list.send(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:4"}));
}

// A handler that changes the list while a send is under way changes only later sends.
struct Meddler {
    List* list;
    std::vector<std::string>* calls;
    Recorder* extra;
    // Makes both kinds of change inside one send: its own removal must not make that send skip the
    // next handler, and the added one must wait for the following send.
    void self_remove(int v) {
        calls->push_back("self:" + std::to_string(v));
        list->unsubscribe(H::bind<&Meddler::self_remove>(this));
        list->subscribe(H::bind<&Recorder::on>(extra));
    }
};

TEST(EventList, ChangesDuringASendApplyToLaterSends) {
    std::vector<std::string> calls;
    Recorder after{&calls, "after"}, extra{&calls, "extra"};
    List list;
    Meddler m{&list, &calls, &extra};
    list.subscribe(H::bind<&Meddler::self_remove>(&m));
    list.subscribe(H::bind<&Recorder::on>(&after));
    list.send(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self:1", "after:1"}));
    calls.clear();
    list.send(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"after:2", "extra:2"}));
}

TEST(EventList, ConcurrentSubscribersAreAllKept) {
    List list;
    constexpr int threads = 8, per_thread = 200;
    std::vector<std::vector<Recorder>> recorders(threads);
    std::vector<std::string> unused;
    // The recorders are all in place before a thread starts, because handlers keep their addresses
    // and a later reallocation would leave those dangling. None is ever called, so the shared
    // vector is not written from the threads.
    for (auto& v : recorders) v.assign(per_thread, Recorder{&unused, ""});
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (auto& r : recorders[t]) list.subscribe(H::bind<&Recorder::on>(&r));
        });
    for (auto& th : pool) th.join();
    // The no-op plus 8 * 200 makes 1601; an update lost between two threads would give less.
    EXPECT_EQ(list.size(), 1u + threads * per_thread);
    // Every subscription is there exactly once.
    for (auto& v : recorders)
        for (auto& r : v) {
            // The total alone could hide one handler lost and another kept twice, so each is
            // counted on its own.
            int n = 0;
            for (auto& h : *list.handlers()) n += h == H::bind<&Recorder::on>(&r);
            EXPECT_EQ(n, 1);
        }
}

TEST(EventList, AConnectionUnsubscribesItsHandlerWhenItGoesAndOnlyOnce) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    List list;
    // Declared outside the block so that it outlives the connection it takes over, and after the
    // list so that it is destroyed first.
    Connection moved_to;
    {
        Connection ca = list.connect(H::bind<&Recorder::on>(&a));
        Connections both;
        both += list.connect(H::bind<&Recorder::on>(&b));
        both += list.connect(H::bind<&Recorder::other>(&b));
        list.send(1);
        moved_to = std::move(ca);  // the subscription goes with the connection, not with its first name
        both.disconnect_all();
        list.send(2);
    }
    // The block's end destroyed the moved-from connection, which must not unsubscribe anything: a
    // still receives 3. Both of b's handlers went before send 2.
    list.send(3);
    moved_to.disconnect();
    moved_to.disconnect();
    list.send(4);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:1", "b:1", "b:other1", "a:2", "a:3"}));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(moved_to.connected());
}

}  // namespace
}  // namespace engine
