#include "engine/input/scripted_pointer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/headless/input_script.hpp"
#include "engine/core/scene.hpp"

namespace {

using engine::InputState;
using engine::Vec2;

// One frame every 0.1 s of run time: frame k starts at (k - 1) / 10.
double time_of(uint64_t frame) {
    return static_cast<double>(frame - 1) / 10.0;
}

InputState held_at(Vec2 p, bool down = false, bool up = false) {
    InputState s;
    s.pointer_held = !up;
    s.pointer_down = down;
    s.pointer_up = up;
    s.pointer_position = p;
    return s;
}

void expect_same(const InputState& got, const InputState& want, uint64_t frame) {
    EXPECT_EQ(got.pointer_down, want.pointer_down) << "frame " << frame;
    EXPECT_EQ(got.pointer_held, want.pointer_held) << "frame " << frame;
    EXPECT_EQ(got.pointer_up, want.pointer_up) << "frame " << frame;
    EXPECT_EQ(got.escape_down, want.escape_down) << "frame " << frame;
    if (got.pointer_held || got.pointer_down || got.pointer_up || want.pointer_held) {
        EXPECT_EQ(got.pointer_position, want.pointer_position) << "frame " << frame;
    }
}

}  // namespace

TEST(ScriptedPointer, AScriptedDragIsHeldFromItsDownToItsUpWhateverTheMouseDoes) {
    engine::Scene scene;
    auto script = engine::parse_input_script(
        "0.1 down 100,900\n0.3 move 300,600\n0.5 up 500,300\n0.7 tap 40,40\n0.9 key back\n", "drag.txt");
    ASSERT_TRUE(script) << script.error;
    engine::InputScript window_script(script.events, scene, "drag.txt");
    engine::ScriptedPointer pointer;

    // The real mouse only hovers at 7,7 (the window's frames bring nothing else from it).
    InputState hover;
    hover.pointer_position = {7, 7};
    const std::vector<InputState> want = {
        hover,                             // 0.0: nothing scripted yet: the mouse
        held_at({100, 900}, true),         // 0.1: the press
        held_at({100, 900}),               // 0.2: still held where it went down
        held_at({300, 600}),               // 0.3: moved while held
        held_at({300, 600}),               // 0.4
        held_at({500, 300}, false, true),  // 0.5: the release
        hover,                             // 0.6: the mouse again
        held_at({40, 40}, true),           // 0.7: a tap's press ...
        held_at({40, 40}, false, true),    // 0.8: ... and its release in the next frame
        [&] {
            InputState s = hover;
            s.escape_down = true;
            return s;
        }(),  // 0.9: Back
        hover,
    };
    for (uint64_t f = 1; f <= want.size(); ++f)
        expect_same(pointer.frame(hover, window_script, f, time_of(f)), want[f - 1], f);
}

TEST(ScriptedPointer, TheWindowSeesWhatAHeadlessRunSeesAndTheMouseWorksBetween) {
    // The headless runner's frames are the reference for the scripted ones.
    engine::Scene scene;
    auto script = engine::parse_input_script("0.2 down 10,10\n0.4 move 20,20\n0.6 up 30,30\n", "s.txt");
    ASSERT_TRUE(script);
    engine::InputScript in_window(script.events, scene, "s.txt");
    engine::InputScript headless(script.events, scene, "s.txt");
    engine::ScriptedPointer pointer;
    InputState carried;
    for (uint64_t f = 1; f <= 8; ++f) {
        InputState idle;
        InputState got = pointer.frame(idle, in_window, f, time_of(f));
        carried.pointer_down = carried.pointer_up = carried.escape_down = false;
        headless.before_frame(f, time_of(f), carried);
        expect_same(got, carried, f);
    }

    // Once the script lets go, a real press and release come through unchanged, edges and all.
    InputState press = held_at({5, 6}, true), drag = held_at({50, 60}),
               release = held_at({70, 80}, false, true);
    uint64_t f = 9;
    for (const InputState& real : {press, drag, release}) {
        expect_same(pointer.frame(real, in_window, f, time_of(f)), real, f);
        ++f;
    }
}
