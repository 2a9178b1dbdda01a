/*
 * Builds SDL mouse, finger and key events by hand, passes them through the SDL tracker into the
 * input fold, and checks the InputState that comes out. Each call of take() stands for one frame,
 * so the events handled between two takes are what one frame had to absorb. The press and release
 * flags last one frame, and edges that arrive together are spread over later frames in their
 * order. The tests therefore often go on taking frames after the last event has been handled. Each
 * test, and each row of the table, starts with a tracker of its own.
 */
#include "engine/backend/sdl/pointer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::InputState;

// The window's path: SDL events into input events, folded into each frame's state.
struct PointerTracker {
    engine::sdl::PointerTracker tracker;
    engine::EventInput fold;
    // sx and sy scale mouse positions to pixels, w and h turn a finger's fractions into pixels. An
    // event that translates to nothing stops here and leaves the fold as it was.
    void handle(const SDL_Event& e, float sx, float sy, int w, int h) {
        if (auto ev = tracker.translate(e, sx, sy, w, h)) fold.event(*ev);
    }
    // Closes a frame. Edges that did not fit into it stay in the fold for the next call, so a test
    // has to keep taking to see them.
    InputState take() { return fold.take(); }
};

// SDL_Event is a union, and motion and button events keep their fields in different members, so
// the type decides which one is filled. A which of SDL_TOUCH_MOUSEID marks a mouse event that SDL
// made from a touch.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Finger positions are fractions of the window from 0 to 1, not points as for the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// A press shows as down and held together. On the frame of the release held is already false.
struct Expect {
    bool down, held, up;
};

struct Case {
    const char* name;
    // Runs parallel to expect, which is indexed by the same frame number and so needs an entry for
    // each frame. An empty inner list is a frame without new events, in which a waiting edge can
    // still come out.
    std::vector<std::vector<SDL_Event>> frames;  // events before each frame
    std::vector<Expect> expect;                  // pointer flags seen by each frame
};

TEST(SdlPointer, FramesSeeThePressBeforeTheRelease) {
    // Two taps, each edge in a frame of its own.
    const std::vector<Expect> two_taps = {{true, true, false},
                                          {false, false, true},
                                          {true, true, false},
                                          {false, false, true},
                                          {false, false, false}};
    // For the two clicks inside one frame, all four events go in before frame 0. Frame 0 gives the
    // press, frame 1 the release, frame 2 the second press, frame 3 its release, and frame 4 shows
    // that nothing is left.
    const Case cases[] = {
        {"press and release in separate frames",
         {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20)}, {}, {mouse(SDL_MOUSEBUTTONUP, 10, 20)}, {}},
         {{true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}}},
        {"a click inside one frame is split over two",
         {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20), mouse(SDL_MOUSEBUTTONUP, 10, 20)}, {}, {}},
         {{true, true, false}, {false, false, true}, {false, false, false}}},
        {"a release and the next press in one frame: the release first, the press in the next frame",
         {{mouse(SDL_MOUSEBUTTONDOWN, 10, 20)},
          {mouse(SDL_MOUSEBUTTONUP, 10, 20), mouse(SDL_MOUSEBUTTONDOWN, 30, 40)},
          {},
          {mouse(SDL_MOUSEBUTTONUP, 30, 40)},
          {}},
         two_taps},
        {"two clicks inside one frame: each edge in a frame of its own",
         {{mouse(SDL_MOUSEBUTTONDOWN, 1, 1), mouse(SDL_MOUSEBUTTONUP, 1, 1), mouse(SDL_MOUSEBUTTONDOWN, 2, 2),
           mouse(SDL_MOUSEBUTTONUP, 2, 2)},
          {},
          {},
          {},
          {}},
         two_taps},
        {"right button is not the pointer",
         {{mouse(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT)},
          {mouse(SDL_MOUSEBUTTONUP, 1, 1, 0, SDL_BUTTON_RIGHT)}},
         {{false, false, false}, {false, false, false}}},
        {"mouse events made up from touches are ignored",
         {{mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID)},
          {mouse(SDL_MOUSEBUTTONUP, 5, 5, SDL_TOUCH_MOUSEID)}},
         {{false, false, false}, {false, false, false}}},
        {"first finger is the pointer, a second one is not",
         {{finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)},
          {finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f)},
          {finger(SDL_FINGERUP, 2, 0.1f, 0.1f)},
          {finger(SDL_FINGERUP, 1, 0.5f, 0.5f)}},
         {{true, true, false}, {false, true, false}, {false, true, false}, {false, false, true}}},
        {"a release without a press is nothing", {{mouse(SDL_MOUSEBUTTONUP, 3, 3)}}, {{false, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tracker for each row, so that a held button, a remembered finger or a waiting edge
        // cannot reach the next one.
        PointerTracker t;
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            for (const SDL_Event& e : c.frames[f]) t.handle(e, 1, 1, 720, 1280);
            InputState s = t.take();
            EXPECT_EQ(s.pointer_down, c.expect[f].down) << "frame " << f;
            EXPECT_EQ(s.pointer_held, c.expect[f].held) << "frame " << f;
            EXPECT_EQ(s.pointer_up, c.expect[f].up) << "frame " << f;
        }
    }
}

TEST(SdlPointer, PositionsArePixelsOfTheDrawable) {
    PointerTracker t;
    // A high-DPI window: 360x640 window points, 720x1280 pixels.
    t.handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 200), 2, 2, 720, 1280);
    // Two pixels to a window point: 100 * 2 = 200 and 200 * 2 = 400.
    EXPECT_EQ(t.take().pointer_position, (engine::Vec2{200, 400}));
    t.handle(mouse(SDL_MOUSEMOTION, 110, 210), 2, 2, 720, 1280);
    EXPECT_EQ(t.take().pointer_position, (engine::Vec2{220, 420}));

    // A fresh tracker, since the mouse button of the first one is still down.
    PointerTracker touch;
    touch.handle(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f), 1, 1, 720, 1280);
    // The fractions are multiplied by the drawable's size: 0.25 * 720 = 180 and 0.5 * 1280 = 640.
    EXPECT_EQ(touch.take().pointer_position, (engine::Vec2{180, 640}));
    touch.handle(finger(SDL_FINGERMOTION, 7, 0.5f, 0.75f), 1, 1, 720, 1280);
    EXPECT_EQ(touch.take().pointer_position, (engine::Vec2{360, 960}));
}

TEST(SdlPointer, ADragInsideOneSlowFrameKeepsItsEnds) {
    PointerTracker t;
    t.handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 900), 1, 1, 720, 1280);
    t.handle(mouse(SDL_MOUSEMOTION, 300, 600), 1, 1, 720, 1280);
    t.handle(mouse(SDL_MOUSEMOTION, 500, 300), 1, 1, 720, 1280);
    t.handle(mouse(SDL_MOUSEBUTTONUP, 500, 300), 1, 1, 720, 1280);
    // Moves on after the release. This position must wait for the third frame, or the release
    // would seem to happen at 700,100.
    t.handle(mouse(SDL_MOUSEMOTION, 700, 100), 1, 1, 720, 1280);
    InputState down = t.take();
    EXPECT_TRUE(down.pointer_down);
    EXPECT_EQ(down.pointer_position, (engine::Vec2{100, 900}))
        << "pressed on the mob, not where the drag went";
    InputState up = t.take();
    EXPECT_TRUE(up.pointer_up);
    EXPECT_EQ(up.pointer_position, (engine::Vec2{500, 300})) << "released over the gate";
    EXPECT_EQ(t.take().pointer_position, (engine::Vec2{700, 100}));
}

// A quick second tap right after a drag, in one slow frame: the drag's release is seen where it went up.
TEST(SdlPointer, ADragReleasedAndATapStartedInOneFrameKeepTheRelease) {
    PointerTracker t;
    t.handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 900), 1, 1, 720, 1280);
    // Takes the press in a frame of its own, so that the three events below are alone in the slow
    // frame.
    EXPECT_TRUE(t.take().pointer_down);
    t.handle(mouse(SDL_MOUSEMOTION, 500, 300), 1, 1, 720, 1280);
    t.handle(mouse(SDL_MOUSEBUTTONUP, 500, 300), 1, 1, 720, 1280);
    t.handle(mouse(SDL_MOUSEBUTTONDOWN, 600, 1000), 1, 1, 720, 1280);
    InputState up = t.take();
    EXPECT_TRUE(up.pointer_up);
    // The second press is already waiting, but release and press may not share a frame, so it
    // shows in the next one.
    EXPECT_FALSE(up.pointer_down);
    EXPECT_EQ(up.pointer_position, (engine::Vec2{500, 300})) << "released over the gate";
    InputState down = t.take();
    EXPECT_TRUE(down.pointer_down);
    EXPECT_EQ(down.pointer_position, (engine::Vec2{600, 1000}));
}

// A frame loop stalled through more taps than it keeps: the taps it drops go whole, and the pointer ends up.
TEST(SdlPointer, AStallThroughManyTapsNeverLeavesThePointerDown) {
    PointerTracker t;
    // 40 taps make 80 edges with no take() between them.
    for (int i = 0; i < 40; ++i) {
        t.handle(mouse(SDL_MOUSEBUTTONDOWN, i, i), 1, 1, 720, 1280);
        t.handle(mouse(SDL_MOUSEBUTTONUP, i, i), 1, 1, 720, 1280);
    }
    int downs = 0, ups = 0;
    // Declared outside the loop because the state of the last frame is checked after it.
    InputState s;
    // 100 frames are more than the 80 edges, so whatever was kept has come out by the end.
    for (int f = 0; f < 100; ++f) {
        s = t.take();
        downs += s.pointer_down;
        ups += s.pointer_up;
        EXPECT_FALSE(s.pointer_down && s.pointer_up) << "frame " << f;
    }
    // Without this, a fold that dropped all the taps would pass the next check with 0 equal to 0.
    EXPECT_GT(downs, 0);
    // A tap dropped by half would leave one count larger than the other.
    EXPECT_EQ(downs, ups);
    EXPECT_FALSE(s.pointer_held);
}

TEST(SdlPointer, EscapeAndBackKeyOncePerPress) {
    PointerTracker t;
    t.handle(key(SDL_SCANCODE_ESCAPE), 1, 1, 720, 1280);
    EXPECT_TRUE(t.take().escape_down);
    // No new key event came in between, so the flag must have ended with the frame that saw it.
    EXPECT_FALSE(t.take().escape_down);
    t.handle(key(SDL_SCANCODE_AC_BACK), 1, 1, 720, 1280);
    EXPECT_TRUE(t.take().escape_down);
    t.handle(key(SDL_SCANCODE_ESCAPE, true), 1, 1, 720, 1280);  // key repeat
    t.handle(key(SDL_SCANCODE_A), 1, 1, 720, 1280);
    EXPECT_FALSE(t.take().escape_down);
}

}  // namespace
