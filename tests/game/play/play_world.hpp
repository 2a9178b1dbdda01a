// SPDX-License-Identifier: MIT
// A small gameplay world built in code: one level with the given gates and start points, N mobs, the pool,
// the finish panel and the finger, over the real sprites and sounds. Frames are stepped by hand.
#pragma once
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/prefs.hpp"
#include "engine/app/resources.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/trace.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Finger.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/C_Loca.hpp"
#include "game/shell/C_Locas.hpp"

namespace play_test {

// Keeps the trace events of the run, parsed.
struct Trace : engine::TraceSink {
    std::vector<nlohmann::json> events;
    // The sink is global and the destructor sets it to null instead of restoring an earlier one,
    // so keep one Trace alive at a time.
    Trace() { engine::Trace::set_sink(this); }
    ~Trace() override { engine::Trace::set_sink(nullptr); }
    // Each line must be a complete JSON document; parse() throws on anything else.
    void write_line(std::string_view line) override { events.push_back(nlohmann::json::parse(line)); }
    // Clip paths of the one-shot sounds since the last clear.
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        // The events are const in here, so operator[] cannot add a missing key: every event needs
        // a "kind", and every sound a "clip".
        for (auto& e : events)
            if (e["kind"] == "sound") out.push_back(e["clip"]);
        return out;
    }
    void clear() { events.clear(); }
};

// The defaults bring out two mobs at a time: three gates get icons and one mob fewer than that
// walks in, one for each start point. Tests change single fields to get other waves.
struct Layout {
    int mobs = 5;
    std::vector<engine::Vec3> gates{{-2, -4, 0}, {0, -4, 0}, {2, -4, 0}};
    std::vector<float> starts{-1, 1};  // x of each start point; y is start_y
    // Below the 1.08 at which mobs are created, so a walk-in goes downwards.
    float start_y = 0.2f;
    // Path of every gate from every start point; empty: straight down to the gate's y.
    std::vector<CE_PathPoint> legs;
};

// Builds the scene by hand, filling in the references between components, and then runs the game's
// static set-up and one frame. After construction no wave is out yet; a test calls
// mobsPool->f_Show() for that. Much of the game's state is static, so a new World resets what an
// earlier one could have left behind.
class World {
  public:
    explicit World(Layout layout = {}) : m_layout(std::move(layout)) {
        engine::Log::set_console(false);
        engine::Resources::set_root(MOBGATES_SOURCE_DIR "/assets");
        engine::Prefs::open({});
        // A fixed seed gives each test the same waves on every run. A test that wants other waves
        // seeds again after construction.
        engine::Random::seed(7);
        // Static, so it would otherwise still point to a mob in the scene of an earlier World.
        C_Mob::mc_mobSel = nullptr;
        C_Mob::m_hurryCount = 0;
        scene.make_current();
        // The objects are wired up inside the batch, which is ended only when every reference is
        // set.
        scene.begin_batch();

        auto* au = scene.create_object("au_sound");
        au->add_component<engine::AudioSource>();

        level = scene.create_object("0");
        level->set_tag("l");
        loca = level->add_component<C_Loca>();
        // The order matters: a mob's m_indexRoad is the index into this list, and also the index
        // of its path in each gate.
        for (size_t i = 0; i < m_layout.starts.size(); ++i) {
            auto* s = scene.create_object("start_" + std::to_string(i), level);
            s->transform().set_local_position({m_layout.starts[i], m_layout.start_y, 0});
            loca->mmh_pointStart.push_back(&s->transform());
        }
        for (size_t g = 0; g < m_layout.gates.size(); ++g) {
            auto* o = scene.create_object("gate_" + std::to_string(g), level);
            o->set_tag("pe");
            o->transform().set_local_position(m_layout.gates[g]);
            o->add_component<engine::BoxCollider>()->size = {1.5f, 1.5f, 1};
            auto* gate = o->add_component<C_PointEnd>();
            gate->mh_spRen = scene.create_object("icon", o)->add_component<engine::SpriteRenderer>();
            gate->mh_spRenOpacity = scene.create_object("glow", o)->add_component<engine::SpriteRenderer>();
            // Three different values for red, green and blue, so a test can tell if a pulse
            // changes or swaps them.
            gate->mh_spRenOpacity->set_color({0.2f, 0.4f, 0.6f, 0.34f});
            gate->mh_spRenOpacity->enabled = false;
            // One path per start point, in the order of the starts, as the mob looks its path up
            // by that index.
            for (float sx : m_layout.starts) {
                CE_Path path;
                // The default path goes sideways to the gate's x and then down to its y. From
                // start -1 to the gate at -2, -4 that is {-2, 1}, {-4, 2}; to the gate at 2, -4 it
                // is {2, 3}, {-4, 2}.
                if (m_layout.legs.empty())
                    path.mm_pathPoint = {{m_layout.gates[g].x, sx < m_layout.gates[g].x ? 3 : 1},
                                         {m_layout.gates[g].y, 2}};
                else
                    path.mm_pathPoint = m_layout.legs;
                gate->mm_path.push_back(path);
            }
            gates.push_back(gate);
            loca->mmh_pointEnd.push_back(gate);
        }

        auto* pool = scene.create_object("Mobs");
        mobsPool = pool->add_component<C_Mobs>();
        for (int k = 0; k < m_layout.mobs; ++k) {
            // Created in reverse so the pool has to place them by name, not by order.
            int id = m_layout.mobs - 1 - k;
            auto* o = scene.create_object(std::to_string(id), pool);
            o->set_tag("m");
            o->transform().set_local_position({0, 1.08f, 0});
            auto* mob = o->add_component<C_Mob>();
            mob->mh_trans = &o->transform();
            mob->mh_boxCollider = o->add_component<engine::BoxCollider>();
            mob->mh_spRenIcon = scene.create_object("icon", o)->add_component<engine::SpriteRenderer>();
            // There are eight sprite sets, so ids from 8 on use the first ones again.
            const std::string base = "Mobs/" + std::to_string(id % 8) + "/";
            for (int i = 0; i < 4; ++i) {
                mob->mm_animeV.push_back(engine::Resources::sprite(base + "v_" + std::to_string(i)));
                mob->mm_animeH.push_back(engine::Resources::sprite(base + "h_" + std::to_string(i)));
            }
        }

        auto* fin = scene.create_object("Finish");
        finish = fin->add_component<C_Finish>();
        // Straight curves keep the opening of the panel and the finger's showing and hiding in
        // plain proportion to time.
        finish->mac_show = engine::Curve::linear(0, 0, 1, 1);
        auto* panel = scene.create_object("Panel", fin);
        auto* bg = scene.create_object("bg", panel);
        finish->mh_objFinish = panel;
        finish->mh_transFinish_bg = &bg->transform();
        for (int i = 0; i < 3; ++i) {
            finish->mm_spRenCur.push_back(
                scene.create_object("cur_" + std::to_string(i), bg)->add_component<engine::SpriteRenderer>());
            finish->mm_spRenBest.push_back(scene.create_object("best_" + std::to_string(i), bg)
                                               ->add_component<engine::SpriteRenderer>());
        }
        // The index in the list is the digit itself, so the sprites must be added from 0 to 9.
        for (int d = 0; d < 10; ++d)
            finish->mm_numbers.push_back(engine::Resources::sprite("UI/num_" + std::to_string(d)));

        auto* fg = scene.create_object("Finger");
        finger = fg->add_component<C_Finger>();
        finger->mac_show = engine::Curve::linear(0, 0, 1, 1);
        finger->mac_hide = engine::Curve::linear(0, 1, 1, 0);
        auto* hand = scene.create_object("finger", fg);
        hand->transform().set_local_position({0, 0, -1});
        finger->mh_finderObj = hand;
        finger->mh_finderTrans = &hand->transform();
        finger->mh_finderSpren = hand->add_component<engine::SpriteRenderer>();

        mobsPool->mc_finish = finish;
        mobsPool->mc_finder = finger;
        scene.end_batch();

        // The panel starts closed; tests take its active flag as the sign that the round has
        // ended.
        panel->set_active(false);
        C_Audio::f_Init();
        // Set before the level code runs, as it is static too; 0 matches the name of the only
        // level built above.
        C_Locas::m_locaSel = 0;
        C_Locas::f_Init();
        C_Mobs::f_Init();
        C_Locas::f_Show();
        engine::Input::set_state({});
        step();  // on_start of everything; the clock starts
    }

    // The input state is global, so no press may be left for the next test.
    ~World() { engine::Input::set_state({}); }

    // The input given lasts exactly one frame. It is cleared after the update, so a press is not
    // seen again by the frames that follow.
    void step(float dt = 1.0f / 60, engine::InputState in = {}) {
        engine::Input::set_state(in);
        scene.update(dt);
        engine::Input::set_state({});
    }
    void steps(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) step(dt);
    }
    // Runs frames until `done` or `limit` frames; returns the frames run.
    template <class F>
    int run_until(F done, int limit = 100000, float dt = 1.0f / 60) {
        // The condition is tested before each frame, so one that already holds returns 0 and runs
        // nothing. After the last frame allowed it is not tested again: a caller that sets a limit
        // has to check the outcome itself.
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            step(dt);
        }
        return limit;
    }

    // In the order of the pool, not of the start points. The list is a copy, so mobs may come and
    // go while a caller walks through it.
    std::vector<C_Mob*> shown() const {
        std::vector<C_Mob*> out;
        for (C_Mob* m : C_Mobs::mm_mobs)
            if (m->object().active_self()) out.push_back(m);
        return out;
    }
    // Lets every shown mob finish walking in.
    void settle() {
        // Ends at once when no mob is shown, as none is then walking in.
        run_until([&] {
            for (C_Mob* m : shown())
                if (m->m_status == C_Mob::m_stWalkIn) return false;
            return true;
        });
    }
    // The first match in gate order, or null; with two gates of the same icon the later one is
    // never returned.
    C_PointEnd* gate_of(int id) const {
        for (C_PointEnd* g : gates)
            if (g->m_idMob == id) return g;
        return nullptr;
    }
    C_PointEnd* gate_not_of(int id) const {
        for (C_PointEnd* g : gates)
            if (g->m_idMob != id) return g;
        return nullptr;
    }

    // Owns every object; the pointers below only refer into it.
    engine::Scene scene;
    engine::SceneObject* level = nullptr;
    C_Loca* loca = nullptr;
    std::vector<C_PointEnd*> gates;
    C_Mobs* mobsPool = nullptr;
    C_Finish* finish = nullptr;
    C_Finger* finger = nullptr;

  private:
    Layout m_layout;
};

}  // namespace play_test
