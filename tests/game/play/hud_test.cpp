// SPDX-License-Identifier: MIT
// The bar along the top of a round: its digits, and the mobs it counts as sent.
#include <string>
#include <vector>

#include "game/play/C_Hud.hpp"
#include "play_world.hpp"

using namespace play_test;

namespace {

// A bar with `slots` digit places for the mobs sent, over the world's level.
struct Bar {
    Bar(World& w, size_t slots) {
        w.scene.begin_batch();
        auto* o = w.scene.create_object("Hud");
        hud = o->add_component<C_Hud>();
        hud->mh_bar = w.scene.create_object("bar", o);
        for (size_t i = 0; i < slots; ++i)
            hud->mm_spRenSent.push_back(w.scene.create_object("sent_" + std::to_string(i), hud->mh_bar)
                                            ->add_component<engine::SpriteRenderer>());
        hud->mm_numbers = w.finish->mm_numbers;
        w.scene.end_batch();
    }
    // The digits shown, left to right; a space for an empty place.
    std::string sent() const {
        std::string out;
        for (auto* r : hud->mm_spRenSent) out += r->sprite() ? r->sprite()->path.back() : ' ';
        return out;
    }
    C_Hud* hud = nullptr;
};

}  // namespace

// A number is drawn from the left; one too long for its places shows as many nines as there are places,
// never its first digits alone (100 is not "10").
TEST(Hud, DigitsFromTheLeftAndNinesForANumberTooLong) {
    struct Case {
        size_t slots;
        int value;
        const char* shown;
    };
    World w;
    for (const Case& c :
         {Case{2, 0, "0 "}, Case{2, 7, "7 "}, Case{2, 34, "34"}, Case{2, 100, "99"}, Case{3, 105, "105"},
          Case{3, 1000, "999"}, Case{3, 123456, "999"}, Case{2, -3, "0 "}}) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.slots);
        Bar bar(w, c.slots);
        bar.hud->f_SetNumber(bar.hud->mm_spRenSent, c.value);
        EXPECT_EQ(bar.sent(), c.shown);
    }
}

// A mob counts as sent in the frame it sets off on its path, whichever way the path begins.
TEST(Hud, AMobCountsAsSentWhenItSetsOffInAnyDirection) {
    struct Case {
        const char* direction;
        CE_PathPoint leg;
    };
    for (const Case& c :
         {Case{"up", {10, 0}}, Case{"left", {-10, 1}}, Case{"down", {-10, 2}}, Case{"right", {10, 3}}}) {
        SCOPED_TRACE(c.direction);
        Layout l;
        l.legs = {c.leg};
        World w(l);
        Bar bar(w, 3);
        w.mobsPool->f_Show();
        w.settle();
        w.step();
        EXPECT_EQ(bar.sent(), "0  ");
        C_Mob* m = w.shown().front();
        m->f_ClickDownMob();
        m->f_ClickUpPoint(*w.gate_of(m->m_idMob));
        w.step();
        EXPECT_EQ(bar.sent(), "1  ");
    }
}
