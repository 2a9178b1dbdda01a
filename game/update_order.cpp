#include "game/update_order.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/core/scene.hpp"
#include "engine/scene_io/registry.hpp"

namespace {

// The game's own components (those of the Game object and below, the menu's) keep key 0 and run in their
// scene's order among themselves; what follows them here runs after them, in this order, wherever a scene
// file puts its object. Each has a key of its own: two that share a key run in the file's order, and a frame
// with a press and Back, or a mark and a flash, would then give its lines in another order.
struct Key {
    std::string_view type;
    int32_t key;
};
constexpr Key keys[] = {
    {"C_Hud", 40},         // the bar shows the round as this frame's mobs left it (the last one gone or not)
    {"C_Fader", 50},       // the fade's end switches the scene after the frame of the game has run
    {"C_Audio", 60},       // the sounds the game asked for in this frame
    {"C_AudioMusic", 70},  //
    {"C_View", 79},        // the Back key, after the game's own frame
    {"C_Touch", 80},       // the press: rays against the colliders as this frame left them
    {"C_SelectMark", 90},  // shows the selection and the drag the press has just made
    {"C_GateFx", 91},      //
};

// What must run before what, and why; a scene that sets "order" against these plays differently.
struct Before {
    std::string_view first, then, why;
};
constexpr Before needs[] = {
    {"C_Touch", "C_SelectMark", "the press selects a mob before the mark and the drag ghost show it"},
    {"C_Touch", "C_GateFx", "a refused gate is known before its flash shows"},
};

int32_t key_of(const engine::Component& c) {
    return c.update_order;
}

}  // namespace

void declare_update_order(engine::scene_io::Registry& reg) {
    for (const Key& k : keys) reg.set_update_order(k.type, k.key);
}

std::vector<std::string> check_update_order(engine::Scene& scene) {
    const auto& reg = engine::scene_io::Registry::global();
    // The order the frame runs them in: by key, equal keys in the scene's order.
    std::vector<engine::Component*> order;
    for (engine::SceneObject* o : scene.objects())
        for (const auto& c : o->components()) order.push_back(c.get());
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return key_of(*a) < key_of(*b); });
    std::vector<std::string> out;
    for (const Before& n : needs) {
        for (engine::Component* c : order) {
            const std::string_view type = reg.component_name(*c);
            if (type == n.first) break;
            if (type == n.then) {
                // A `then` runs before every `first`: name the first of those it runs ahead of.
                auto later = std::find_if(order.begin(), order.end(),
                                          [&](auto* d) { return reg.component_name(*d) == n.first; });
                if (later == order.end()) break;
                out.push_back(c->object().path() + ": " + std::string(n.then) + " (order " +
                              std::to_string(key_of(*c)) + ") runs before " + std::string(n.first) + " of " +
                              (*later)->object().path() + " (order " + std::to_string(key_of(**later)) +
                              "); the game needs " + std::string(n.first) + " first: " + std::string(n.why));
                break;
            }
        }
    }
    return out;
}
