/*
 * Checks the engine's application layer from outside: opening addresses, language codes, quitting,
 * immediate-mode buttons, sound and the loading of assets. The button and sound tests build a
 * Runtime, give it a small backend defined here, and then look at the draw list or the recorded
 * calls. Most results are read through captured logs and traces as well as return values. App,
 * AppPause and Resources are reached through static calls, so tests that change them use a fresh
 * context or clear up at their end.
 */
#include "engine/app/app.hpp"

#include <gtest/gtest.h>

#include "engine/app/gui.hpp"
#include "engine/app/resources.hpp"
#include "engine/app/runtime.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/app_pause.hpp"
#include "engine/render/sprite.hpp"
#include "tests/engine/engine_test_support.hpp"
#include "tests/support/fresh_context.hpp"

namespace engine {
namespace {

// An accepted address must reach the opener and leave a trace, while a refused one must do
// neither. The upper-case HTTP row shows that the scheme is matched whatever its case.
TEST(App, OpenUrlHandsOnOnlyKnownSchemes) {
    test_support::FreshContext context;
    testing::LogCapture log;
    testing::TraceCapture trace;
    std::vector<std::string> opened;
    App::set_url_opener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"market://details?id=com.qiro.mobgates", true},
        {"https://qiro.example/games", true},
        {"HTTP://qiro.example", true},
        {"itms-apps://itunes.example/app/id1", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"no scheme at all", false},
        {"market://search?q=pub:Qiro Games", true},
        {"https://x.example/\n--flag", false},
        {"https://x.example/a\x7f", false},  // DEL is a control character too, not a %7F to pass on
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(App::open_url(c.address), c.ok) << c.address;
    // Five rows of the table are marked true, so a refused address that slipped through would
    // raise this count or the next one.
    EXPECT_EQ(opened.size(), 5u);
    EXPECT_EQ(trace.of_kind("url").size(), 5u);
    // A blank is percent-encoded, not passed on raw, so an opener never sees it as a separator.
    EXPECT_EQ(opened[4], "market://search?q=pub:Qiro%20Games");
    // The traces keep the order of the calls, so the first belongs to the table's first row. A
    // refusal is logged as a warning that contains the address.
    EXPECT_EQ(trace.of_kind("url")[0]["address"], "market://details?id=com.qiro.mobgates");
    EXPECT_TRUE(log.contains(LogLevel::warning, "file:///etc/passwd"));
}

// Accepts locale names with either separator, bare codes and full English names. The "C" locale
// counts as English, but an unlisted language or an empty code gives Unknown and does not fall
// back to English.
TEST(App, ParseLanguage) {
    struct Case {
        const char* code;
        SystemLanguage lang;
    } cases[] = {
        {"fr_FR.UTF-8", SystemLanguage::French}, {"de", SystemLanguage::German},
        {"Russian", SystemLanguage::Russian},    {"es-ES", SystemLanguage::Spanish},
        {"en_US", SystemLanguage::English},      {"C.UTF-8", SystemLanguage::English},
        {"ja_JP", SystemLanguage::Unknown},      {"", SystemLanguage::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_language(c.code), c.lang) << c.code;
}

TEST(App, QuitIsTracedOnce) {
    test_support::FreshContext context;
    testing::TraceCapture trace;
    App::quit();
    App::quit();
    EXPECT_TRUE(App::quit_requested());
    EXPECT_EQ(trace.of_kind("quit").size(), 1u);
    // Clears the request, so a quit asked for here does not carry over.
    App::reset();
    EXPECT_FALSE(App::quit_requested());
}

// Draws one button and one label on each GUI pass and counts the presses the button reports. It
// asks for the GUI pass only, so the two items in the draw list are all it adds.
struct Panel : Component {
    Panel() {
        wants_frame = false;
        wants_gui = true;
    }
    int presses = 0;
    void on_gui() override {
        if (Gui::button({10, 10, 100, 50}, "Show")) ++presses;
        Gui::label({10, 70, 100, 20}, "status");
    }
};

// Shows nothing, but its presence matters: GUI items are listed only while a render backend is
// set, as the end of the button test checks.
struct DiscardingRender : RenderBackend {
    void present(const DrawList&) override {}
};

TEST(Gui, ButtonPressesWhenPointerGoesUpInsideAfterGoingDownInside) {
    Runtime rt({});
    DiscardingRender shown;
    rt.set_render_backend(&shown);
    auto* panel = rt.scene().create_object("Panel")->add_component<Panel>();
    // Runs one frame of a sixtieth of a second with the pointer's down, held and up flags and its
    // position.
    auto frame = [&](bool down, bool held, bool up, Vec2 at) {
        rt.frame(1 / 60.f, InputState{down, held, up, at, false});
    };
    // The first point lies within the button's rectangle and the second is well away from both
    // items.
    Vec2 in{50, 30}, out{300, 300};
    frame(false, false, false, in);  // on_start
    ASSERT_EQ(rt.draw_list().gui.size(), 2u);
    EXPECT_EQ(rt.draw_list().gui[0].text, "Show");

    // A whole press over three frames: down, held, then up. The button shows as pressed from the
    // first of them, but the press is counted only on the release.
    frame(true, true, false, in);
    EXPECT_TRUE(rt.draw_list().gui[0].pressed);
    frame(false, true, false, in);
    frame(false, false, true, in);
    EXPECT_EQ(panel->presses, 1);

    // Down outside, up inside: no press.
    frame(true, true, false, out);
    frame(false, false, true, in);
    // Down inside, up outside: no press.
    frame(true, true, false, in);
    frame(false, false, true, out);
    // An up with no down before it.
    frame(false, false, true, in);
    // Still 1, since none of the three gestures above both began and ended on the button.
    EXPECT_EQ(panel->presses, 1);
    // Down and up in one frame.
    frame(true, false, true, in);
    EXPECT_EQ(panel->presses, 2);

    // Nothing drawing the frame: the button still presses, and no item is listed for nobody.
    rt.set_render_backend(nullptr);
    frame(true, false, true, in);
    EXPECT_EQ(panel->presses, 3);
    EXPECT_TRUE(rt.draw_list().gui.empty());
}

// Writes each call down as a line of text, so a test can compare the whole sequence at once.
// std::to_string gives floats six decimals, so 0.5 reads "0.500000", and a bool reads "1" or "0".
struct RecordingAudio : AudioBackend {
    std::vector<std::string> calls;
    void play(AudioSource&, AudioClip& c, bool loop, float v) override {
        calls.push_back("play " + c.path + (loop ? " loop " : " ") + std::to_string(v));
    }
    void play_one_shot(AudioSource&, AudioClip& c, float v) override {
        calls.push_back("once " + c.path + " " + std::to_string(v));
    }
    void set_volume(AudioSource&, float v) override { calls.push_back("volume " + std::to_string(v)); }
    void stop(AudioSource&) override { calls.push_back("stop"); }
    void forget(AudioSource&) override { calls.push_back("forget"); }
    void set_paused(bool paused) override { calls.push_back("paused " + std::to_string(paused)); }
};

TEST(Audio, SourceForwardsToTheBackendAndTraces) {
    testing::TraceCapture trace;
    // Declared outside the block so that it outlives the runtime that holds its address, and can
    // still be read after the runtime is gone.
    RecordingAudio backend;
    {
        Runtime rt({});
        rt.set_audio_backend(&backend);
        auto* music = rt.scene().create_object("Audio");
        auto* src = rt.scene().create_object("au_sound", music)->add_component<AudioSource>();
        AudioClip clip{"Audio/0_but", "x.wav"};
        src->clip = &clip;
        src->loop = true;
        src->play();
        src->play_one_shot(&clip, 0.5f);
        src->set_volume(0.25f);
        src->stop();
        // Destroying the parent takes the child with its source along, which accounts for the
        // single "forget" at the end of the expected calls.
        rt.scene().destroy_object(music);
    }
    EXPECT_EQ(backend.calls,
              (std::vector<std::string>{"play Audio/0_but loop 1.000000", "once Audio/0_but 0.500000",
                                        "volume 0.250000", "stop", "forget"}));
    auto sounds = trace.of_kind("sound");
    // Only play and play_one_shot leave a "sound" trace. The volume change has a kind of its own,
    // and the stop adds none here.
    ASSERT_EQ(sounds.size(), 2u);
    // Compares the whole JSON text, so the order of the keys counts too. The source is named by
    // its path from the parent object down.
    EXPECT_EQ(
        sounds[0].dump(),
        R"({"frame":1,"t":0.0,"kind":"sound","source":"Audio/au_sound","clip":"Audio/0_but","oneshot":false})");
    EXPECT_EQ(sounds[1]["oneshot"], true);
    EXPECT_EQ(trace.of_kind("volume")[0]["volume"], 0.25);
}

// A full-screen ad pauses the app: the sound holds under it and goes on when it closes, once each way.
TEST(Audio, TheSoundHoldsWhileTheAppIsPaused) {
    test_support::FreshContext context;
    RecordingAudio backend;
    Runtime rt({});
    rt.set_audio_backend(&backend);
    InputState none;
    // The backend hears only of changes: nothing for this first unpaused frame, "paused 1" for the
    // next, nothing for the second paused one, and "paused 0" after the resume.
    rt.frame(1.0f / 60, none, false);
    AppPause::pause("interstitial");
    rt.frame(1.0f / 60, none, false);
    rt.frame(1.0f / 60, none, false);
    AppPause::resume();
    rt.frame(1.0f / 60, none, false);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"paused 1", "paused 0"}));
}

TEST(Resources, SpritesAndClipsFromTheAssetsFolder) {
    testing::LogCapture log;
    Resources::set_root(std::filesystem::path(MOBGATES_SOURCE_DIR) / "assets");
    Sprite* s = Resources::sprite("Mobs/0/v_s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 190);
    EXPECT_EQ(s->height, 190);
    // The same pointer must come back, so a second request does not load another copy.
    EXPECT_EQ(Resources::sprite("Mobs/0/v_s"), s);  // cached
    EXPECT_NE(Resources::clip("Audio/0_but"), nullptr);
    EXPECT_NE(Resources::clip("Audio/music"), nullptr);  // .ogg
    EXPECT_EQ(Resources::sprite("Mobs/9/none"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::warning, "Mobs/9/none"));
    // Stays below the root, wherever the way up is in the path.
    for (const char* outside :
         {"../assets/Mobs/0/v_s", "Mobs/../../assets/Mobs/0/v_s", "Mobs/0/../../../assets/Mobs/0/v_s"}) {
        // Joined to the root, each of these paths leads back to a sprite that does exist, so the
        // null comes from the check on the path and not from a missing file.
        EXPECT_EQ(Resources::sprite(outside), nullptr) << outside;
        EXPECT_FALSE(Resources::exists_sprite(outside)) << outside;
    }
    EXPECT_TRUE(Resources::exists_sprite("Mobs/0/v_s"));
    // The root and the cache outlive the test unless they are cleared.
    Resources::clear();
}

}  // namespace
}  // namespace engine
