/*
 * Checks how one frame's input is shared out between stacked layers: dialogs on top, then the
 * full-screen ad, the banner and the game. The fixture registers claim callbacks for the upper
 * three, driven by the pointer's x and by two flags a test sets before it calls route(). After
 * routing, a test reads back what the layers saw, either as one string or through the Input calls
 * the game uses. The layers are static state, so a press left open carries into the next route()
 * until a frame ends it.
 */
#include "engine/input/input_layers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::InputClaim;
using engine::InputLayer;
using engine::InputLayers;
using engine::InputState;

// Builds one frame of input; y stays 0 because the claims below look at x alone.
InputState at(float x, bool down, bool held, bool up, bool back = false) {
    InputState s;
    s.pointer_position = {x, 0};
    s.pointer_down = down;
    s.pointer_held = held;
    s.pointer_up = up;
    s.escape_down = back;
    return s;
}

// Who saw the pointer's flags and the key in a frame: "game:d", "banner:h", "dialogs:u+back", ...
std::string seen() {
    std::string out;
    // Listed from the top layer down, which fixes the order of the parts in the expected strings.
    for (auto [layer, name] :
         {std::pair{InputLayer::dialogs, "dialogs"}, std::pair{InputLayer::fullscreen, "ad"},
          std::pair{InputLayer::banner, "banner"}, std::pair{InputLayer::game, "game"}}) {
        const InputState& v = InputLayers::of(layer);
        // A press frame has both down and held set, so "h" is written only without "d": at(10,
        // true, true, false) on the game gives "game:d", not "game:dh".
        std::string flags = std::string(v.pointer_down ? "d" : "") +
                            (v.pointer_held && !v.pointer_down ? "h" : "") + (v.pointer_up ? "u" : "") +
                            (v.escape_down ? "+back" : "");
        if (!flags.empty()) out += (out.empty() ? "" : " ") + std::string(name) + ":" + flags;
    }
    return out;
}

class InputLayersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The banner is the strip x >= 100; the dialog and the ad take everything while they are up.
        InputLayers::set(InputLayer::banner, [](const InputState& in) {
            return InputClaim{in.pointer_position.x >= 100, false};
        });
        // The claim's first value is for the pointer, the second for the key. The callback reads
        // the flag when it is called, so a test can open or close the ad between frames.
        InputLayers::set(InputLayer::fullscreen, [this](const InputState&) { return InputClaim{ad, ad}; });
        InputLayers::set(
            InputLayer::dialogs,
            [this](const InputState&) {
                return InputClaim{dialog, dialog};
            },
            [this](const InputState& taken) { handled.push_back(taken.escape_down ? "back" : "pointer"); });
    }
    // The callbacks hold this fixture's address, and the layers outlive it, so they must be
    // cleared before it is destroyed.
    void TearDown() override { InputLayers::clear(); }
    bool ad = false, dialog = false;
    // One entry per call of the dialogs' handler: a frame with both a press and the key adds just
    // "back".
    std::vector<std::string> handled;
};

TEST_F(InputLayersTest, APressBelongsWholeToTheLayerItWentDownIn) {
    struct Frame {
        InputState in;
        bool ad, dialog;
        // The whole of seen(), so a layer that wrongly saw something fails the case too.
        const char* expect;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"on the game",
         {{at(10, true, true, false), false, false, "game:d"},
          {at(10, false, false, true), false, false, "game:u"}}},
        {"on the banner",
         {{at(150, true, true, false), false, false, "banner:d"},
          {at(20, false, true, false), false, false, "banner:h"},
          {at(20, false, false, true), false, false, "banner:u"},
          {at(20, true, true, false), false, false, "game:d"}}},
        {"an ad that opens during a game press leaves it to the game; the next press is the ad's",
         {{at(10, true, true, false), false, false, "game:d"},
          {at(10, false, false, true), true, false, "game:u"},
          {at(10, true, true, false), true, false, "ad:d"}}},
        {"an ad that closes during its press keeps the release",
         {{at(10, true, true, false), true, false, "ad:d"},
          {at(10, false, false, true), false, false, "ad:u"}}},
        {"the dialog over the ad takes the press and the key",
         {{at(150, true, true, false, true), true, true, "dialogs:d+back"}}},
        {"the key goes to the top layer that takes keys; the banner takes none",
         {{at(150, true, true, false, true), false, false, "banner:d game:+back"},
          {at(150, false, false, false, true), true, false, "ad:+back"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case that ends with the pointer down, such as the dialog's, would leave
        // its press to the next one.
        InputLayers::route({});  // no press in progress
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            ad = c.frames[i].ad;
            dialog = c.frames[i].dialog;
            InputLayers::route(c.frames[i].in);
            EXPECT_EQ(seen(), c.frames[i].expect) << "frame " << i;
        }
    }
}

TEST_F(InputLayersTest, TheGameSeesItsPartAsTheInputAndALayerActsOnWhatItTookAtOnce) {
    dialog = true;
    InputLayers::route(at(10, true, true, false, true));
    EXPECT_FALSE(engine::Input::get_pointer_down());
    EXPECT_FALSE(engine::Input::get_key_down(engine::KeyCode::escape));
    EXPECT_EQ(engine::Input::pointer_position().x, 10) << "where the pointer is, every layer sees";
    EXPECT_EQ(handled, (std::vector<std::string>{"back"}));
    dialog = false;
    // The dialog no longer claims anything, yet the release goes to it because the press began
    // there; the game must not see an up without a down.
    InputLayers::route(at(10, false, false, true));  // the release of the dialog's press
    EXPECT_FALSE(engine::Input::get_pointer_up());
    InputLayers::route(at(10, true, true, false));
    EXPECT_TRUE(engine::Input::get_pointer_down());
    // Still two after three routed frames: "back", then "pointer" for the release. The last press
    // went to the game and did not call the handler.
    EXPECT_EQ(handled.size(), 2u) << "the dialog's release reached it too";
}

TEST_F(InputLayersTest, CoveredIsWhetherALayerAboveWouldTakeAPressThere) {
    EXPECT_FALSE(InputLayers::covered(InputLayer::banner, {150, 0}));
    EXPECT_TRUE(InputLayers::covered(InputLayer::game, {150, 0}));
    EXPECT_FALSE(InputLayers::covered(InputLayer::game, {10, 0}));
    // No route() follows: covered() asks the claims at the time of the call. A layer's own claim
    // does not cover it, so the open ad covers the banner but not itself.
    ad = true;
    EXPECT_TRUE(InputLayers::covered(InputLayer::banner, {150, 0}));
    EXPECT_FALSE(InputLayers::covered(InputLayer::fullscreen, {150, 0}));
}

}  // namespace
