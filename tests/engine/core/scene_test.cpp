#include "engine/core/scene.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"
#include "tests/engine/engine_test_support.hpp"

namespace engine {
namespace {

std::vector<std::string> g_calls;

struct Probe : Component {
    std::string id;
    bool throw_in_frame = false;
    explicit Probe(std::string i) : id(std::move(i)) {}
    void on_create() override { g_calls.push_back(id + ".create"); }
    void on_start() override { g_calls.push_back(id + ".start"); }
    void on_frame() override {
        g_calls.push_back(id + ".frame");
        if (throw_in_frame) throw std::runtime_error("boom");
    }
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override { g_calls.clear(); }
    testing::LogCapture log;
    Scene scene;
};

TEST_F(SceneTest, BatchCreatesAllThenStartsNextFrame) {
    scene.begin_batch();
    auto* a = scene.create_object("A");
    auto* b = scene.create_object("B", a);
    auto* hidden = scene.create_object("Hidden");
    hidden->set_active(false);
    a->add_component<Probe>("a");
    b->add_component<Probe>("b");
    hidden->add_component<Probe>("h");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(a->active_in_hierarchy());
    scene.end_batch();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "b.create"}));
    g_calls.clear();
    scene.update(1 / 60.f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "b.start", "a.frame", "b.frame"}));

    // The hidden one is created on activation, started the frame after.
    g_calls.clear();
    hidden->set_active(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"h.create"}));
    g_calls.clear();
    scene.update(1 / 60.f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"h.start", "a.frame", "b.frame", "h.frame"}));
}

// Lower keys first, equal keys in the scene's order; ranked ones take the places their key's ranked ones
// hold, in rank order, so a numbered set runs in its own order wherever the file put its members.
TEST_F(SceneTest, ComponentsRunByKeyAndRankedOnesInRankOrderInTheirPlaces) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> key_rank;  // per object in creation order; rank -1: none
        std::vector<std::string> frame;
    };
    const Case cases[] = {
        {"no ranks: by key, equal keys in creation order", {{5, -1}, {0, -1}, {0, -1}}, {"1", "2", "0"}},
        {"ranked ones swap among their slots only",
         {{0, -1}, {0, 2}, {0, -1}, {0, 0}, {0, 1}},
         {"0", "3", "2", "4", "1"}},
        {"ranks only order within one key", {{0, 1}, {9, 0}, {0, 0}}, {"2", "0", "1"}},
        {"equal ranks keep the scene's order", {{0, 1}, {0, 1}, {0, 0}}, {"2", "0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        std::vector<Probe*> probes;
        s.begin_batch();
        for (std::size_t i = 0; i < c.key_rank.size(); ++i) {
            Probe* p = s.create_object("O" + std::to_string(i))->add_component<Probe>(std::to_string(i));
            p->update_order = c.key_rank[i].first;
            probes.push_back(p);
        }
        s.end_batch();
        s.update(1 / 60.f);
        // Given after the lists were first made, as the game gives them at start-up.
        for (std::size_t i = 0; i < c.key_rank.size(); ++i) probes[i]->set_update_rank(c.key_rank[i].second);
        g_calls.clear();
        s.update(1 / 60.f);
        std::vector<std::string> expected;
        for (const std::string& id : c.frame) expected.push_back(id + ".frame");
        EXPECT_EQ(g_calls, expected);
    }
}

// A clone made inside an on_create (a singleton's first use) is created at once, before the rest of the load.
struct Cloner : Probe {
    Cloner() : Probe("a") {}
    void on_create() override {
        Probe::on_create();
        Scene& s = scene();
        s.begin_batch();
        s.create_object("Clone")->add_component<Probe>("clone");
        s.end_batch();
    }
};

TEST_F(SceneTest, BatchInsideAnOnCreateRunsItsOwnCreatesFirst) {
    scene.begin_batch();
    scene.create_object("A")->add_component<Cloner>();
    scene.create_object("B")->add_component<Probe>("b");
    scene.end_batch();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.create", "clone.create", "b.create"}));
    g_calls.clear();
    scene.update(0.1f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "clone.start", "b.start", "a.frame", "b.frame",
                                                 "clone.frame"}));
}

TEST_F(SceneTest, InactiveParentStopsFramesOfTheSubtree) {
    auto* a = scene.create_object("A");
    auto* b = scene.create_object("B", a);
    b->add_component<Probe>("b");
    scene.update(0.1f);
    g_calls.clear();
    a->set_active(false);
    EXPECT_FALSE(b->active_in_hierarchy());
    EXPECT_TRUE(b->active_self());
    scene.update(0.1f);
    EXPECT_TRUE(g_calls.empty());
    a->set_active(true);
    scene.update(0.1f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.frame"}));
}

// Leaving the active hierarchy after the start is told once, after the component's routines have stopped;
// a component that never started, an object already hidden by its parent, and the scene's end tell nothing.
TEST_F(SceneTest, DisableIsToldWhenAStartedComponentLeavesTheActiveHierarchy) {
    struct Waiter : Probe {
        using Probe::Probe;
        Routine wait() {
            co_await seconds(5);
            g_calls.push_back(id + ".waited");
        }
        void on_disable() override {
            g_calls.push_back(id + (routine_running("wait") ? ".disable-running" : ".disable"));
        }
    };
    {
        Scene local;
        auto* a = local.create_object("A");
        auto* b = local.create_object("B", a);
        auto* w = b->add_component<Waiter>("b");
        local.update(0.1f);
        w->start_routine("wait", w->wait());
        g_calls.clear();
        a->set_active(false);
        b->set_active(false);  // already out of the active hierarchy
        EXPECT_EQ(g_calls, (std::vector<std::string>{"b.disable"}));
        g_calls.clear();
        a->set_active(true);
        b->set_active(true);
        auto* fresh = local.create_object("C");
        fresh->add_component<Waiter>("c");
        fresh->set_active(false);  // created, never started
        EXPECT_EQ(g_calls, (std::vector<std::string>{"c.create"}));
        g_calls.clear();
    }
    EXPECT_TRUE(g_calls.empty());
    scene.make_current();
}

TEST_F(SceneTest, FaultInAPhaseIsLoggedAndTheFrameGoesOn) {
    auto* a = scene.create_object("Mobs");
    auto* p = a->add_component<Probe>("a");
    p->throw_in_frame = true;
    scene.create_object("B")->add_component<Probe>("b");
    scene.update(0.1f);
    EXPECT_EQ(g_calls.back(), "b.frame");
    EXPECT_TRUE(log.contains(LogLevel::error,
                             "Exception in engine::(anonymous namespace)::Probe.on_frame on 'Mobs': boom"))
        << (log.lines.empty() ? "" : log.lines.back().second);
}

TEST_F(SceneTest, FindByNameTagAndPath) {
    auto* game = scene.create_object("Game");
    auto* levels = scene.create_object("Levels", game);
    auto* l0 = scene.create_object("0", levels);
    auto* l1 = scene.create_object("1", levels);
    auto* l2 = scene.create_object("2", levels);
    for (auto* l : {l0, l1, l2}) l->set_tag("l");
    l1->set_active(false);
    EXPECT_EQ(scene.find_with_tag("l"), (std::vector<SceneObject*>{l0, l2}));
    EXPECT_EQ(scene.find("1"), nullptr);
    EXPECT_EQ(scene.find_path("Game/Levels/1"), l1);  // whatever its state
    EXPECT_EQ(scene.find("Game/Levels/2"), l2);
    EXPECT_EQ(scene.find("Game/Levels/1"), nullptr);
    EXPECT_EQ(scene.find_path("Game/Nope"), nullptr);
    EXPECT_EQ(scene.find_path("/Game/Levels/2"), l2) << "a path may start at the root with '/'";
    EXPECT_EQ(scene.find_path("/"), nullptr);
    // A path starts at a root object: the names below one are not roots themselves.
    EXPECT_EQ(scene.find_path("Levels/0"), nullptr);
    EXPECT_EQ(scene.find_path("Levels"), nullptr);
    EXPECT_EQ(l2->path(), "Game/Levels/2");
    EXPECT_EQ(game->find_child("Levels/0"), l0);
}

TEST_F(SceneTest, TransformWorldPositionThroughParents) {
    auto* a = scene.create_object("A");
    auto* b = scene.create_object("B", a);
    a->transform().set_local_position({1, 2, 0});
    a->transform().set_local_scale({2, 3, 1});
    b->transform().set_local_position({1, 1, 5});
    b->transform().set_local_scale({0.5f, 1, 1});
    EXPECT_EQ(b->transform().position(), (Vec3{3, 5, 5}));
    EXPECT_EQ(b->transform().lossy_scale(), (Vec3{1, 3, 1}));
    b->transform().set_position({5, 8, 0});
    EXPECT_EQ(b->transform().local_position(), (Vec3{2, 2, 0}));
    b->transform().translate({1, 0, 0});
    EXPECT_EQ(b->transform().position(), (Vec3{6, 8, 0}));
}

TEST_F(SceneTest, WorldValuesFollowChangesAboveThemAfterBeingRead) {
    auto* a = scene.create_object("A");
    auto* b = scene.create_object("B", a);
    auto* c = scene.create_object("C", b);
    auto* other = scene.create_object("Other");
    other->transform().set_local_position({10, 0, 0});
    c->transform().set_local_position({1, 0, 0});
    EXPECT_EQ(c->transform().position(), (Vec3{1, 0, 0}));  // read: kept from now on
    // Each change is seen below it, however deep, once the values were read.
    a->transform().set_local_position({0, 1, 0});
    EXPECT_EQ(c->transform().position(), (Vec3{1, 1, 0}));
    b->transform().set_local_scale({2, 2, 2});
    EXPECT_EQ(c->transform().position(), (Vec3{2, 1, 0}));
    EXPECT_EQ(c->transform().lossy_scale(), (Vec3{2, 2, 2}));
    a->transform().translate({1, 0, 0});
    EXPECT_EQ(c->transform().position(), (Vec3{3, 1, 0}));
    // A middle object read first, then the top changed: the bottom is still brought up to date.
    EXPECT_EQ(b->transform().position(), (Vec3{1, 1, 0}));
    a->transform().set_position({0, 0, 0});
    EXPECT_EQ(c->transform().position(), (Vec3{2, 0, 0}));
    // A new parent, and back to a root.
    b->set_parent(other);
    EXPECT_EQ(c->transform().position(), (Vec3{12, 0, 0}));
    b->set_parent(nullptr);
    EXPECT_EQ(c->transform().position(), (Vec3{2, 0, 0}));
}

TEST_F(SceneTest, DestroyedBeforeStartOrDuringAFrameNeverRuns) {
    // Destroys its victims from its on_start or its on_frame.
    struct Killer : Component {
        std::vector<SceneObject*> victims;
        bool in_start = false;
        void kill() {
            for (auto* v : victims) scene().destroy_object(v);
            victims.clear();
        }
        void on_start() override {
            if (in_start) kill();
        }
        void on_frame() override { kill(); }
    };
    auto* k = scene.create_object("K")->add_component<Killer>();
    auto* later = scene.create_object("Later");
    later->add_component<Probe>("later");
    scene.update(0.01f);  // both started
    k->victims = {later};
    auto* fresh = scene.create_object("Fresh");
    fresh->add_component<Probe>("fresh");
    auto* queued = scene.create_object("Queued");
    queued->add_component<Probe>("queued");
    scene.destroy_object(queued);  // waiting for its start
    // Waiting in the same start phase as the one that destroys it.
    auto* k2 = scene.create_object("K2")->add_component<Killer>();
    auto* starting = scene.create_object("Starting");
    starting->add_component<Probe>("starting");
    k2->in_start = true;
    k2->victims = {starting};
    g_calls.clear();
    scene.update(0.01f);  // "later" destroyed before its turn in the pass
    scene.update(0.01f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fresh.start", "fresh.frame", "fresh.frame"}));
    EXPECT_EQ(scene.find("Later"), nullptr);
    EXPECT_EQ(scene.objects().size(), 3u);
}

TEST_F(SceneTest, ManyObjectsComeAndGoInCreationOrder) {
    // Destroyed here and there, the rest keep their order and are found; a whole teardown leaves nothing.
    std::vector<SceneObject*> made;
    for (int i = 0; i < 50; ++i)
        made.push_back(scene.create_object("o" + std::to_string(i), i % 5 ? made[i - i % 5] : nullptr));
    for (int i = 0; i < 50; i += 10) scene.destroy_object(made[i + 3]);
    for (int i = 0; i < 50; i += 20) scene.destroy_object(made[i]);  // roots with their subtrees
    std::vector<std::string> names;
    for (auto* o : scene.objects()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"o5",  "o6",  "o7",  "o8",  "o9",  "o10", "o11", "o12", "o14",
                                               "o15", "o16", "o17", "o18", "o19", "o25", "o26", "o27", "o28",
                                               "o29", "o30", "o31", "o32", "o34", "o35", "o36", "o37", "o38",
                                               "o39", "o45", "o46", "o47", "o48", "o49"}));
    EXPECT_EQ(scene.find_path("o30/o34"), made[34]);
    EXPECT_EQ(made[30]->children().size(), 3u);
    scene.begin_batch();
    auto* in_batch = scene.create_object("InBatch");
    in_batch->add_component<Probe>("batch");
    scene.destroy_object(in_batch);  // before its batch ends: never created
    scene.end_batch();
    EXPECT_TRUE(g_calls.empty());
    scene.destroy_all();
    EXPECT_TRUE(scene.objects().empty());
}

TEST_F(SceneTest, ActiveAndScaleChangesAreTraced) {
    testing::TraceCapture trace;
    auto* a = scene.create_object("A");
    auto* b = scene.create_object("B", a);
    scene.update(0.5f);
    scene.update(0.5f);
    b->set_active(false);
    b->set_active(false);                       // no change, no line
    b->transform().set_local_scale({1, 1, 1});  // what it holds: no line
    b->transform().set_local_scale({2, 2, 1});
    b->transform().set_local_scale({2, 2, 1});
    EXPECT_EQ(b->transform().lossy_scale(), (Vec3{2, 2, 1}));
    auto active = trace.of_kind("active");
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].dump(), R"({"frame":2,"t":0.5,"kind":"active","object":"A/B","active":false})");
    auto scale = trace.of_kind("scale");
    ASSERT_EQ(scale.size(), 1u);
    EXPECT_EQ(scale[0]["scale"].dump(), "[2.0,2.0,1.0]");
}

// The frequent kinds are written as text directly: names that need escaping and secrets must still come out
// right.
TEST_F(SceneTest, TracedNamesAreEscapedAndSecretsRedacted) {
    testing::TraceCapture trace;
    Secrets::add("tok-123");
    auto* a = scene.create_object("say \"hi\"\\\n");
    auto* b = scene.create_object("tok-123", a);
    scene.update(0.5f);
    b->set_active(false);
    auto active = trace.of_kind("active");
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]["object"], std::string("say \"hi\"\\\n/") + std::string(Secrets::marker));
    Secrets::clear();
}

// Floats are written as the shortest text that reads back as the same float, whole ones with ".0".
TEST_F(SceneTest, TracedFloatsAreShortest) {
    testing::TraceCapture trace;
    auto* a = scene.create_object("A");
    scene.update(0.5f);
    const Vec3 values[] = {{-1, 0.95f, 2.5f}, {0.95f, 0.1f, -0.0f}, {1e-7f, 3.0f, 12345678.0f}};
    for (Vec3 v : values) a->transform().set_local_scale(v);
    auto scale = trace.of_kind("scale");
    ASSERT_EQ(scale.size(), 3u);
    EXPECT_EQ(scale[0]["scale"].dump(), "[-1.0,0.95,2.5]");
    EXPECT_EQ(scale[1]["scale"].dump(), "[0.95,0.1,-0.0]");
    EXPECT_EQ(scale[2]["scale"][0].get<float>(), 1e-7f);  // reads back as the same float
    EXPECT_EQ(scale[2]["scale"][2].get<double>(), 12345678.0);
}

TEST_F(SceneTest, ClockAndPostedWork) {
    std::vector<double> seen;
    MainThread::post([&] { seen.push_back(scene.clock().time); });
    MainThread::post_at(0.25, [&] { seen.push_back(scene.clock().time); });
    scene.update(0.125f);
    EXPECT_EQ(Time::frame(), 1u);
    EXPECT_EQ(Time::time_d(), 0.0);
    EXPECT_EQ(Time::delta(), 0.125f);
    scene.update(0.125f);
    scene.update(0.125f);
    EXPECT_EQ(Time::time_d(), 0.25);
    EXPECT_EQ(seen, (std::vector<double>{0.0, 0.25}));
    EXPECT_FALSE(MainThread::pending());
}

TEST_F(SceneTest, WorkPostedFromOtherThreadsRunsOnTheFrameThread) {
    MainThread::claim_current_thread();
    constexpr int threads = 4, per_thread = 250;
    int ran = 0;  // touched only on this thread
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = 0; i < per_thread; ++i)
                MainThread::post([&] {
                    EXPECT_TRUE(MainThread::is_main_thread());
                    ++ran;
                });
        });
    while (ran < threads * per_thread / 2) scene.update(0.01f);  // drains while posts still come in
    for (auto& th : pool) th.join();
    scene.update(0.01f);
    EXPECT_EQ(ran, threads * per_thread);
}

}  // namespace
}  // namespace engine
