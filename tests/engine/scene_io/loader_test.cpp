/*
 * Drives the scene loader with small JSON files and checks the objects, components, references and
 * errors that come out. A test writes a file into its own folder and passes it to load_scene,
 * which replaces the scene's unkept objects, or to instantiate, which adds a copy of a template;
 * it then finds objects by path. The component registry, the resource root, the template cache and
 * the current scene outlive a single test, so the fixture sets them up each time. A table of
 * faulty files closes the tests: each must give one error with its place and leave the scene as it
 * was.
 */
#include "engine/scene_io/loader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/app/resources.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/engine/scene_io/test_types.hpp"
#include "tests/support/test_dir.hpp"

using namespace engine;
using namespace test_types;
namespace fs = std::filesystem;

namespace {

class LoaderTest : public ::testing::Test {
  protected:
    // The registry is global, so when several tests run in one process the register calls meet
    // types that are already there and must accept them.
    void SetUp() override {
        auto& reg = scene_io::Registry::global();
        scene_io::register_engine_components(reg);
        register_test_types(reg);
        Resources::set_root(fs::path(MOBGATES_SOURCE_DIR) / "assets");
        // Templates cached by an earlier test would otherwise count in template_cache_size, which
        // one test expects to be exactly 1.
        scene_io::clear_template_cache();
        scene_.make_current();
    }

    // An existing file of the same name is replaced. The temporary stream closes at the end of its
    // statement, so the text is on disk before the path is returned, and binary mode keeps the
    // bytes and columns as written.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    template <class T>
    T* comp(const std::string& path) {
        // Null stands for two things, no object at the path or no such component on it, so tests
        // check the result or an earlier assertion before relying on it.
        SceneObject* o = scene_.find_path(path);
        return o ? o->get_component<T>() : nullptr;
    }

    // Must stay declared before dir_, which refers to the path inside it; members are initialised
    // in the order of declaration.
    test_support::TestDir folder_;
    const fs::path& dir_ = folder_.path();
    Scene scene_;
};

TEST_F(LoaderTest, ReadsEveryFieldKind) {
    auto file = write("all.json", R"({
      "name": "Root", "tag": "t", "position": [1, 2], "scale": [2, 3],
      "components": [{"type": "T_All",
        "m_base": 7, "m_bool": true, "m_int": -12, "m_byte": 200, "m_float": 1.5, "m_double": 0.25,
        "m_string": "hi", "m_vec2": [3, 4], "m_vec3": [5, 6], "m_color": "#FF000080",
        "mac_curve": [[0, 0, 0, 0], [1, 10, 0, 0]], "me_kind": "beta",
        "m_path": {"m_name": "p", "mce_legs": [{"m_direction": [0, 1, 0], "m_speed": 2}, {"m_speed": 3}]},
        "m_sprite": "Gates/gate", "m_clip": "Audio/0_but",
        "mm_ints": [1, 2, 3], "mm_kinds": [5, "alpha"]}]
    })");
    auto r = scene_io::load_scene(scene_, file);
    ASSERT_TRUE(r) << r.error->to_string();
    ASSERT_EQ(r.roots.size(), 1u);
    SceneObject* root = r.roots[0];
    EXPECT_EQ(root->tag(), "t");
    // Two numbers leave the third axis at its default, which is 0 for a position and 1 for a
    // scale.
    EXPECT_EQ(root->transform().local_position(), (Vec3{1, 2, 0}));
    EXPECT_EQ(root->transform().local_scale(), (Vec3{2, 3, 1}));
    auto* a = root->get_component<T_All>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_base, 7);
    EXPECT_TRUE(a->m_bool);
    EXPECT_EQ(a->m_int, -12);
    // 200 is above 127, so the field has to be read as an unsigned byte.
    EXPECT_EQ(a->m_byte, 200);
    EXPECT_FLOAT_EQ(a->m_float, 1.5f);
    EXPECT_DOUBLE_EQ(a->m_double, 0.25);
    EXPECT_EQ(a->m_string, "hi");
    EXPECT_EQ(a->m_vec2, (Vec2{3, 4}));
    EXPECT_EQ(a->m_vec3, (Vec3{5, 6, 0}));
    EXPECT_FLOAT_EQ(a->m_color.r, 1.0f);
    EXPECT_FLOAT_EQ(a->m_color.g, 0.0f);
    // The last pair of hex digits is the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(a->m_color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(a->mac_curve.evaluate(1), 10.0f);
    // The last key is at time 1, and beyond it the curve keeps that key's value of 10.
    EXPECT_FLOAT_EQ(a->mac_curve.evaluate(5), 10.0f);
    EXPECT_EQ(a->me_kind, T_Kind::beta);
    EXPECT_EQ(a->m_path.m_name, "p");
    ASSERT_EQ(a->m_path.mce_legs.size(), 2u);
    EXPECT_EQ(a->m_path.mce_legs[0].m_direction, (Vec3{0, 1, 0}));
    // The second leg gives nothing but a speed, so fields of a data object may be left out.
    EXPECT_FLOAT_EQ(a->m_path.mce_legs[1].m_speed, 3.0f);
    ASSERT_NE(a->m_sprite, nullptr);
    EXPECT_EQ(a->m_sprite->path, "Gates/gate");
    ASSERT_NE(a->m_clip, nullptr);
    EXPECT_EQ(a->m_clip->path, "Audio/0_but");
    EXPECT_EQ(a->mm_ints, (std::vector<int32_t>{1, 2, 3}));
    // An enum can be given by number or by name, even within one list: 5 is the value of beta.
    EXPECT_EQ(a->mm_kinds, (std::vector<T_Kind>{T_Kind::beta, T_Kind::alpha}));
    // A normal load runs the component's creation exactly once; the build-only test below expects
    // 0.
    EXPECT_EQ(a->created, 1);
}

// Integers written as whole decimals ("2.0", "1e2"), as generators that compute them as floats write them.
TEST_F(LoaderTest, WholeNumbersWithAPointReadAsIntegers) {
    auto r =
        scene_io::load_scene(scene_, write("whole.json", R"({"name": "A", "components": [{"type": "T_All",
        "m_int": -12.0, "m_byte": 2e2, "me_kind": 5.0, "mm_ints": [1.0, 2, 3e0]}]})"));
    ASSERT_TRUE(r) << r.error->to_string();
    auto* a = comp<T_All>("A");
    ASSERT_NE(a, nullptr);
    // What counts is the value, not the spelling: 2e2 is 200 and fits m_byte. The error table
    // holds the other side, where 1.5 is no integer and 3e2 is beyond a byte.
    EXPECT_EQ(a->m_int, -12);
    EXPECT_EQ(a->m_byte, 200);
    EXPECT_EQ(a->me_kind, T_Kind::beta);
    EXPECT_EQ(a->mm_ints, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(LoaderTest, ReadsEngineComponentsAndObjectFlags) {
    auto file = write("engine.json", R"([
      {"name": "Cam", "components": [{"type": "Camera", "ortho_size": 5, "background": [0, 0, 1]}]},
      {"name": "Thing", "active": false, "scale": 2, "children": [{"name": "Kid"}],
       "components": [
        {"type": "SpriteRenderer", "sprite": "Gates/gate", "color": [1, 1, 1, 0.5], "enabled": false,
         "sort_order": 3, "flip_x": true},
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 2, 1], "enabled": false},
        {"type": "AudioSource", "clip": "Audio/0_but", "loop": true, "play_on_create": false, "volume": 0.5}]}
    ])");
    auto r = scene_io::load_scene(scene_, file);
    ASSERT_TRUE(r) << r.error->to_string();
    // An array at the top of the file gives one root for each element, where a single object gives
    // one root.
    ASSERT_EQ(r.roots.size(), 2u);
    auto* cam = comp<Camera>("Cam");
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->ortho_size, 5);
    // A colour of three numbers gets an alpha of 1.
    EXPECT_EQ(cam->background, (Color{0, 0, 1, 1}));
    SceneObject* thing = scene_.find_path("Thing");
    EXPECT_FALSE(thing->active_self());
    // Kid has no flag of its own in the file and is off through its parent. The lookup by path
    // still finds it, so find_path does not skip inactive objects.
    EXPECT_FALSE(scene_.find_path("Thing/Kid")->active_in_hierarchy());
    // A single number scales all three axes, unlike a pair, which leaves z at 1.
    EXPECT_EQ(thing->transform().local_scale(), (Vec3{2, 2, 2}));
    auto* sr = comp<SpriteRenderer>("Thing");
    EXPECT_EQ(sr->sprite()->path, "Gates/gate");
    EXPECT_FLOAT_EQ(sr->color().a, 0.5f);
    EXPECT_FALSE(sr->enabled);
    EXPECT_EQ(sr->sort_order, 3);
    EXPECT_TRUE(sr->flip_x);
    auto* box = comp<BoxCollider>("Thing");
    EXPECT_EQ(box->size, (Vec3{2, 2, 1}));
    EXPECT_FALSE(box->enabled);
    auto* au = comp<AudioSource>("Thing");
    EXPECT_EQ(au->clip->path, "Audio/0_but");
    EXPECT_TRUE(au->loop);
    EXPECT_FLOAT_EQ(au->volume(), 0.5f);
}

// A load handed its own reader looks up the file's sprites and clips there, not in the run's resources.
TEST_F(LoaderTest, AHandedReaderSuppliesTheSpritesAndClips) {
    // The two questions are answered apart on purpose of the cases below: "Own/broken" is said to
    // exist but yields no sprite, which leads to a different error from a name the reader does not
    // know.
    struct OwnAssets final : scene_io::AssetReader {
        Sprite pic;
        AudioClip snd;
        bool has_sprite(std::string_view p) override { return p == "Own/pic" || p == "Own/broken"; }
        Sprite* sprite(std::string_view p) override { return p == "Own/pic" ? &pic : nullptr; }
        bool has_clip(std::string_view p) override { return p == "Own/snd"; }
        AudioClip* clip(std::string_view) override { return &snd; }
    } own;
    auto file = write("own.json", R"({"name": "A", "components": [
        {"type": "SpriteRenderer", "sprite": "Own/pic"}, {"type": "AudioSource", "clip": "Own/snd"}]})");
    // The components end up pointing straight at the reader's own sprite and clip, so the reader
    // has to outlive their use.
    auto r = scene_io::load_scene(scene_, file, {.assets = &own});
    ASSERT_TRUE(r) << r.error->to_string();
    EXPECT_EQ(comp<SpriteRenderer>("A")->sprite(), &own.pic);
    EXPECT_EQ(comp<AudioSource>("A")->clip, &own.snd);

    struct Case {
        const char* sprite;
        const char* message;
    };
    // The run's resources have Gates/gate; the handed reader does not.
    for (const Case& c : {Case{"Gates/gate", "missing sprite \"Gates/gate\""},
                          Case{"Own/broken", "cannot load sprite \"Own/broken\""}}) {
        auto bad =
            write("bad.json",
                  std::string(R"({"name": "B", "components": [{"type": "SpriteRenderer", "sprite": ")") +
                      c.sprite + "\"}]}");
        auto e = scene_io::load_scene(scene_, bad, {.assets = &own});
        ASSERT_FALSE(e) << c.sprite;
        // The whole message is compared here, not a part of it, so any change of wording in the
        // loader shows up.
        EXPECT_EQ(e.error->message, c.message);
    }
}

TEST_F(LoaderTest, ResolvesReferencesForwardAndBackward) {
    // A comes before B in the file, so most of its references name objects further down. They can
    // be resolved only once all the file's objects exist, and A's reference to itself goes the
    // same way.
    auto file = write("refs.json", R"([
      {"name": "A", "components": [{"type": "T_All",
         "mh_obj": {"ref": "B/C"}, "mh_trans": {"ref": "B"},
         "mc_other": {"ref": "B/C", "component": "T_Other"},
         "mc_base": {"ref": "B/C"},
         "mmh_objs": [{"ref": "A"}, null, {"ref": "B"}],
         "mmc_others": [{"ref": "B/C"}],
         "m_path": {"mce_legs": [{"mh_target": {"ref": "B/C"}}]}}]},
      {"name": "B", "children": [{"name": "C", "components": [{"type": "T_Other", "m_value": 9}]}]}
    ])");
    auto r = scene_io::load_scene(scene_, file);
    ASSERT_TRUE(r) << r.error->to_string();
    auto* a = comp<T_All>("A");
    SceneObject* c = scene_.find_path("B/C");
    EXPECT_EQ(a->mh_obj, c);
    // The reference names an object, and the field's type decides what is stored: here the
    // transform of B instead of B itself.
    EXPECT_EQ(a->mh_trans, &scene_.find_path("B")->transform());
    ASSERT_NE(a->mc_other, nullptr);
    EXPECT_EQ(a->mc_other->m_value, 9);
    EXPECT_EQ(a->mc_base, a->mc_other);  // a base-class field takes the first component that fits
    // A null in the list keeps its place as a null pointer, so the positions of the others do not
    // shift.
    EXPECT_EQ(a->mmh_objs,
              (std::vector<SceneObject*>{scene_.find_path("A"), nullptr, scene_.find_path("B")}));
    EXPECT_EQ(a->mmc_others, (std::vector<T_Other*>{a->mc_other}));
    // The reference sits inside a data object inside a list, so the resolving step has to reach
    // into nested values too.
    EXPECT_EQ(a->m_path.mce_legs[0].mh_target, c);
}

TEST_F(LoaderTest, SceneLoadReplacesUnkeptObjectsAndMayReferToKeptOnes) {
    SceneObject* kept = scene_.create_object("Service");
    kept->add_component<T_Other>();
    // The mark is set on a root, which is what lets the object and its component survive the load
    // below.
    kept->keep_across_loads();
    scene_.create_object("Old");
    auto file = write("s.json", R"({"name": "New", "components": [{"type": "T_All",
        "mc_other": {"ref": "Service", "component": "T_Other"}}]})");
    auto r = scene_io::load_scene(scene_, file);
    ASSERT_TRUE(r) << r.error->to_string();
    EXPECT_EQ(scene_.find_path("Old"), nullptr);
    EXPECT_EQ(scene_.find_path("Service"), kept);
    // The field points at the very component added before the load, so the kept object was carried
    // over and not built again.
    EXPECT_EQ(comp<T_All>("New")->mc_other, kept->get_component<T_Other>());

    // An object the load removes cannot be referred to, even one marked kept below a root that is not.
    scene_.create_object("Marked", scene_.find_path("New"))->keep_across_loads();
    // Both targets are still in the scene when the second file is read, but that load would remove
    // them, so a reference would be left pointing at nothing. A refused load changes nothing,
    // which is why the second target is still there to try.
    for (std::string target : {"New", "New/Marked"}) {
        auto second =
            write("s2.json", R"({"name": "Newer", "components": [{"type": "T_All", "mh_obj": {"ref": ")" +
                                 target + R"("}}]})");
        auto r2 = scene_io::load_scene(scene_, second);
        ASSERT_FALSE(r2) << target;
        EXPECT_NE(r2.error->message.find("dangling reference"), std::string::npos) << r2.error->message;
    }
}

TEST_F(LoaderTest, TemplateClonesReferToTheirOwnObjectsAndToTheScene) {
    scene_.create_object("Game")->add_component<T_Other>();
    // Paths in a template begin at its own root, so "Tpl/Inner" means the child within the same
    // copy, while "Game" is not in the file and is looked up in the scene.
    auto file = write("tpl.json", R"({"name": "Tpl", "children": [{"name": "Inner"}],
        "components": [{"type": "T_All", "mh_obj": {"ref": "Tpl/Inner"},
                        "mc_other": {"ref": "Game", "component": "T_Other"}}]})");
    auto first = scene_io::instantiate(scene_, file);
    auto second = scene_io::instantiate(scene_, file);
    ASSERT_TRUE(first) << first.error->to_string();
    ASSERT_TRUE(second) << second.error->to_string();
    ASSERT_NE(first.roots[0], second.roots[0]);
    auto* a1 = first.roots[0]->get_component<T_All>();
    auto* a2 = second.roots[0]->get_component<T_All>();
    // Two roots named Tpl now stand in one scene, so a search of the scene by path could not tell
    // the copies apart; each copy must have been linked to its own child.
    EXPECT_EQ(a1->mh_obj, first.roots[0]->find_child("Inner"));
    EXPECT_EQ(a2->mh_obj, second.roots[0]->find_child("Inner"));
    // Unlike Inner, the object outside the template is shared, so the field holds the scene's own
    // component and not a copy.
    EXPECT_EQ(a1->mc_other, scene_.find_path("Game")->get_component<T_Other>());
    EXPECT_EQ(a1->created, 1);
    EXPECT_EQ(a2->created, 1);
}

TEST_F(LoaderTest, SecondCloneUsesTheParsedTemplate) {
    auto file = write("tpl.json", R"({"name": "Tpl"})");
    ASSERT_TRUE(scene_io::instantiate(scene_, file));
    EXPECT_EQ(scene_io::template_cache_size(), 1u);
    // Broken on disk with the same modification time: the cached parse is used.
    auto mtime = fs::last_write_time(file);
    // The new text is also shorter, 8 bytes against 15, so the cache is shown to go by the
    // modification time and not by the size.
    write("tpl.json", "not json");
    fs::last_write_time(file, mtime);
    EXPECT_TRUE(scene_io::instantiate(scene_, file));
    // A changed file is read again.
    fs::last_write_time(file, mtime + std::chrono::seconds(5));
    auto r = scene_io::instantiate(scene_, file);
    // Once the time differs, the bad text is reported and the older parsed template is not used in
    // its place.
    ASSERT_FALSE(r);
    EXPECT_NE(r.error->message.find("malformed JSON"), std::string::npos);
}

TEST_F(LoaderTest, BuildOnlyDoesNotCreateComponents) {
    auto file = write("b.json", R"({"name": "X", "components": [{"type": "T_All"}]})");
    // The component is attached and can be found, but its creation has not run, so the counter
    // stays at 0.
    auto r = scene_io::load_scene(scene_, file, {.create = false});
    ASSERT_TRUE(r) << r.error->to_string();
    EXPECT_EQ(comp<T_All>("X")->created, 0);
}

TEST_F(LoaderTest, DeepNestingIsAnErrorNotACrash) {
    std::string text;
    const int depth = 100000;
    // Each round opens an object and an array, so 100000 objects make twice as many JSON levels.
    // The depth must be refused before any code that calls itself per level goes that far.
    for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
    text += R"({"name": "leaf"})";
    for (int i = 0; i < depth; ++i) text += "]}";
    auto r = scene_io::load_scene(scene_, write("deep.json", text));
    ASSERT_FALSE(r);
    EXPECT_NE(r.error->message.find("nested deeper"), std::string::npos);
    // Nothing is left behind, not even the outer objects that lie within the allowed depth.
    EXPECT_TRUE(scene_.objects().empty());
}

// Objects nest up to depth 200 (the root at 0): the deepest that loads, and one more that does not.
TEST_F(LoaderTest, ObjectsNestToDepth200AndNoDeeper) {
    for (int depth : {150, 200, 201}) {
        SCOPED_TRACE(depth);
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
        text += R"({"name": "leaf"})";
        for (int i = 0; i < depth; ++i) text += "]}";
        // A new scene for each depth keeps the objects of one round out of the next.
        Scene scene;
        scene.make_current();
        auto r = scene_io::load_scene(scene, write("deep.json", text));
        if (depth > 200) {
            ASSERT_FALSE(r);
            EXPECT_NE(r.error->message.find("nested deeper than 200"), std::string::npos) << r.error->message;
            continue;
        }
        ASSERT_TRUE(r) << r.error->to_string();
        std::string path = "n";
        // With the n already in the path this makes as many names as there are wrappers, so the
        // leaf itself is at the tested depth: 200 wrappers at depths 0 to 199 put it at 200.
        for (int i = 1; i < depth; ++i) path += "/n";
        EXPECT_NE(scene.find_path(path + "/leaf"), nullptr);
    }
    // The scenes of the loop were made current in turn and are gone by now, so the fixture's scene
    // has to be made current again.
    scene_.make_current();
}

// Keys beginning with "//" are notes for the scene's author, anywhere an object has keys.
// Escaped strings decoded, keys in any order, a number below the smallest double read as 0.
TEST_F(LoaderTest, EscapesAndKeysInAnyOrderLoad) {
    auto r = scene_io::load_scene(scene_, write("tiny.json", R"({"tag": "t\u00e9", "name": "R\u0053",
      "components": [{"m_double": 1e-400, "type": "T_All", "m_string": "a\"b"}]})"));
    ASSERT_TRUE(r) << r.error->to_string();
    auto* a = comp<T_All>("RS");
    ASSERT_NE(a, nullptr);
    // A number too small for a double becomes 0, while one too large, such as 1e400 in the error
    // table, is refused.
    EXPECT_EQ(a->m_double, 0.0);
    EXPECT_EQ(a->m_string, "a\"b");
    EXPECT_EQ(scene_.find_path("RS")->tag(), "t\xC3\xA9");
}

TEST_F(LoaderTest, CommentKeysAreSkipped) {
    // Notes appear at each level a loader has to handle: object, component before its type, data
    // object and reference. Their values are free, here even a mixed list, so they must be passed
    // over before any check of key or type.
    auto r = scene_io::load_scene(scene_, write("notes.json", R"({"//": "the root", "name": "A",
        "children": [{"name": "B", "// why": ["anything", 1, {"x": 2}]}],
        "components": [{"// first": "before the type", "type": "T_All", "m_int": 4, "// unit": "mobs",
            "m_path": {"//": "a data object", "mce_legs": []},
            "mh_obj": {"ref": "A/B", "// to": "the child"}}]})"));
    ASSERT_TRUE(r) << r.error->to_string();
    EXPECT_NE(scene_.find_path("A/B"), nullptr);
    auto* a = comp<T_All>("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_int, 4);
    EXPECT_EQ(a->mh_obj, scene_.find_path("A/B"));
}

// What the file holds reaches the error line only as printable text, and never a secret, even when the
// parser quotes it.
TEST_F(LoaderTest, ErrorLinesArePrintableAndHoldNoSecret) {
    // The list of secret keys is static, so it is emptied before the cases and again after them.
    Secrets::clear();
    Secrets::add_key("m_token");
    struct Case {
        const char* what;
        std::string json;
        std::string shown;   // must be in the line
        std::string hidden;  // must not be
    };
    // The first and the secret-bearing cases break the JSON itself, so the parser's own quotation
    // of the text could carry the value out. The second and third are valid JSON with an unknown
    // key, whose name reaches the message once its escapes are decoded.
    const Case cases[] = {
        {"raw_bytes", "{\"name\": \"A\xff\xfe\"}", "\\xff", "\xff"},
        {"control_in_name", "{\"name\": \"A\", \"x\\u0007y\": 2}", "x\\x07y", "\x07"},
        {"newline_in_key", "{\"name\": \"A\", \"a\\nb\": 2}", "a\\nb", "\n"},
        {"token_in_broken_file", "{\"name\": \"A\", \"m_token\": \"tok-9f8e7d\x01\"}", "[redacted]",
         "tok-9f8e7d"},
        {"token_bad_escape", "{\"name\": \"A\", \"m_token\": \"tok-5e6f\\q\"}", "[redacted]", "tok-5e6f"},
        {"token_cut_short", "{\"name\": \"A\", \"m_token\": \"tok-1a2b3c\n}", "[redacted]", "tok-1a2b3c"},
        // The key as the parser reads it, whatever escapes spell it.
        {"escaped_key_tab_in_token", "{\"name\": \"A\", \"m_tok\\u0065n\": \"tok-4d5c\tX\"}", "[redacted]",
         "tok-4d5c"},
        {"escaped_key_escaped_quote", "{\"name\": \"A\", \"m\\u005ftoken\" : \"tok\\\"9f8e\x02\"}",
         "[redacted]", "9f8e"},
        {"escaped_quote_in_token", "{\"name\": \"A\", \"m_token\": \"tok\\\"9f8e\x01\"}", "[redacted]",
         "9f8e"},
        // The parser stops inside the value: what it quotes is the part before, which must be hidden too.
        {"token_bad_hex", "{\"name\": \"A\", \"m_token\": \"tok-77aa\\u00zz\"}", "[redacted]", "tok-77aa"},
        {"token_lone_surrogate", "{\"name\": \"A\", \"m_token\": \"tok-88bb\\ud800x\"}", "[redacted]",
         "tok-88bb"},
        {"token_bad_utf8", "{\"name\": \"A\", \"m_token\": \"tok-99cc\xc3(\"}", "[redacted]", "tok-99cc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = scene_io::load_scene(scene_, write("bad.json", c.json));
        ASSERT_FALSE(r);
        std::string line = r.error->to_string();
        // An unprintable byte appears as text: the single byte 0xff becomes the four characters
        // \xff.
        EXPECT_NE(line.find(c.shown), std::string::npos) << line;
        EXPECT_EQ(line.find(c.hidden), std::string::npos) << line;
    }
    Secrets::clear();
}

// One row of the table. The path is a JSON Pointer to the fault, empty when the file as a whole is
// at fault; within a key "/" is written ~1 and "~" is written ~0, so the key "a/b~c" appears as
// "a~1b~0c".
struct BadCase {
    const char* what;
    const char* json;  // nullptr: the file does not exist
    const char* path;
    const char* message;  // a part of the message
};

// GoogleTest finds this function by the argument's type and uses it to print a row, so a failure
// shows the short name instead of raw pointers.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.what;
}

// Joins the fixture with the table's parameter, so each row runs as its own test with a new scene
// and folder.
class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(LoaderErrors, OneErrorWithFileAndPathAndNothingLoaded) {
    const BadCase& c = GetParam();
    // Gives a failed load something to lose: if the old scene were cleared before the file had
    // been checked, this object would be gone.
    SceneObject* before = scene_.create_object("Before");
    // A row without text writes nothing, so the path names a file that does not exist.
    fs::path file = c.json ? write("bad.json", c.json) : dir_ / "missing.json";
    auto r = scene_io::load_scene(scene_, file);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(r.error->file, file.string());
    EXPECT_EQ(r.error->json_path, c.path);
    // Rows give a part of the message, but the path above must match in full. In "malformed" the
    // second line is two spaces, "tag", a colon, a space and then the brace, which is thus at
    // column 10.
    EXPECT_NE(r.error->message.find(c.message), std::string::npos) << r.error->message;
    // The place is said once, in our words: the JSON library's own "parse error at line L, column C:" is
    // gone.
    EXPECT_EQ(r.error->message.find("parse error"), std::string::npos) << r.error->message;
    std::string line = r.error->to_string();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find(file.string()), std::string::npos);
    // The scene is as it was: the old object stays, nothing of the file came in.
    ASSERT_EQ(scene_.objects().size(), 1u);
    // In "unknown_type" the fault is in the second child, after several valid objects, so a loader
    // that added objects as it read would fail here.
    EXPECT_EQ(scene_.objects()[0], before);

    // The same file must fail at the same place as a template, and again add nothing to the scene.
    auto t = scene_io::instantiate(scene_, file);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error->json_path, c.path);
    EXPECT_EQ(scene_.objects().size(), 1u);
}

// The function at the end makes the first text of a row part of the test's name, so it must be
// unique and hold only letters, digits and underscores. Where a row concerns a name or key given
// twice, the place is that of the repeat: with children B, C, B it is "/children/2". In
// "number_overflow" the column is the last character of the number: 1e400 fills columns 18 to 22
// of its line.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderErrors,
    ::testing::Values(
        BadCase{"missing_file", nullptr, "", "cannot open"},
        BadCase{"malformed", "{\"name\": \"A\",\n  \"tag\": }", "/tag",
                "malformed JSON at line 2, column 10"},
        // A key said twice is refused however many keys its object has.
        BadCase{"duplicate_key", R"({"name": "A", "tag": "x", "name": "B"})", "/name",
                "duplicate key \"name\""},
        BadCase{"duplicate_key_in_a_large_object",
                R"({"components": [{"type": "T_All", "k1": 1, "k2": 1, "k3": 1, "k4": 1, "k5": 1, "k6": 1,
                    "k7": 1, "k8": 1, "k9": 1, "k10": 1, "k11": 1, "k12": 1, "k13": 1, "k14": 1, "k15": 1,
                    "k16": 1, "k17": 1, "k18": 1, "k3": 2}]})",
                "/components/0/k3", "duplicate key \"k3\""},
        BadCase{"number_overflow", "{\"name\": \"A\",\n \"position\": [1, 1e400]}", "/position/1",
                "malformed JSON at line 2, column 22: number overflow parsing '1e400'"},
        BadCase{"overflow_in_component",
                R"({"name": "A", "components": [{"type": "T_All", "m_float": -1e999}]})",
                "/components/0/m_float", "number overflow"},
        BadCase{"beyond_float", R"({"name": "A", "components": [{"type": "T_All", "m_float": 1e300}]})",
                "/components/0/m_float", "out of range"},
        BadCase{"beyond_float_in_vector", R"({"name": "A", "position": [1, -1e40]})", "/position",
                "out of range"},
        BadCase{"beyond_float_scale", R"({"name": "A", "scale": 1e39})", "/scale", "out of range"},
        BadCase{"not_utf8", "{\"name\": \"A\xff\"}", "/name", "ill-formed UTF-8 byte"},
        BadCase{"unknown_type", R"({"name": "A", "children": [{"name": "B"}, {"name": "C",
            "components": [{"type": "T_Other"}, {"type": "Nope"}]}]})",
                "/children/1/components/1", "unknown component type \"Nope\""},
        BadCase{"unknown_field", R"({"name": "A", "components": [{"type": "T_All", "m_nope": 1}]})",
                "/components/0/m_nope", "unknown field \"m_nope\" of T_All"},
        BadCase{"unknown_object_key", R"({"name": "A", "colour": 1})", "/colour", "unknown key \"colour\""},
        // A slip of the pen is named with what was meant.
        BadCase{"misspelt_object_key", R"({"name": "A", "postion": [1, 2]})", "/postion",
                "unknown key \"postion\" (an object has name, tag, active, position, scale, children, "
                "components); did you mean \"position\"?"},
        BadCase{"misspelt_type", R"({"name": "A", "components": [{"type": "T_Al"}]})", "/components/0",
                "unknown component type \"T_Al\"; did you mean \"T_All\"?"},
        BadCase{"misspelt_field", R"({"name": "A", "components": [{"type": "T_All", "m_flaot": 1}]})",
                "/components/0/m_flaot", "unknown field \"m_flaot\" of T_All; did you mean \"m_float\"?"},
        BadCase{"misspelt_enum_name",
                R"({"name": "A", "components": [{"type": "T_All", "me_kind": "betta"}]})",
                "/components/0/me_kind", "unknown T_Kind value \"betta\"; did you mean \"beta\"?"},
        BadCase{"missing_name", R"({"name": "A", "children": [{"tag": "x"}]})", "/children/0",
                "without a \"name\""},
        BadCase{"wrong_type_float", R"({"name": "A", "components": [{"type": "T_All", "m_float": "1"}]})",
                "/components/0/m_float", "expected a number, got a string"},
        BadCase{"wrong_type_int", R"({"name": "A", "components": [{"type": "T_All", "m_int": 1.5}]})",
                "/components/0/m_int", "expected an integer, got a number"},
        BadCase{"whole_number_out_of_range",
                R"({"name": "A", "components": [{"type": "T_All", "m_byte": 3e2}]})", "/components/0/m_byte",
                "integer 300.0 is out of range"},
        BadCase{"int_out_of_range", R"({"name": "A", "components": [{"type": "T_All", "m_byte": 300}]})",
                "/components/0/m_byte", "out of range"},
        BadCase{"int_below_range", R"({"name": "A", "components": [{"type": "T_All", "m_byte": -1}]})",
                "/components/0/m_byte", "integer -1 is out of range"},
        BadCase{"slash_in_name", R"({"name": "A", "children": [{"name": "B/C"}]})", "/children/0/name",
                "without '/'"},
        BadCase{"wrong_type_in_array",
                R"({"name": "A", "components": [{"type": "T_All", "mm_ints": [1, true]}]})",
                "/components/0/mm_ints/1", "expected an integer, got a boolean"},
        BadCase{"wrong_type_vec", R"({"name": "A", "position": [1]})", "/position",
                "expected [x, y] or [x, y, z]"},
        BadCase{"bad_colour", R"({"name": "A", "components": [{"type": "T_All", "m_color": "#12345G"}]})",
                "/components/0/m_color", "bad colour"},
        BadCase{"colour_above_one",
                R"({"name": "A", "components": [{"type": "T_All", "m_color": [1, 0.5, 0, 1.5]}]})",
                "/components/0/m_color", "colour component 1.5 is outside 0 ... 1"},
        BadCase{"colour_below_zero",
                R"({"name": "A", "components": [{"type": "T_All", "m_color": [-0.25, 0, 0]}]})",
                "/components/0/m_color", "colour component -0.25 is outside 0 ... 1"},
        BadCase{"nested_data_field", R"({"name": "A", "components": [{"type": "T_All",
            "m_path": {"mce_legs": [{}, {"m_speed": "fast"}]}}]})",
                "/components/0/m_path/mce_legs/1/m_speed", "expected a number"},
        BadCase{"enum_name", R"({"name": "A", "components": [{"type": "T_All", "me_kind": "gamma"}]})",
                "/components/0/me_kind", "unknown T_Kind value \"gamma\""},
        BadCase{"enum_value", R"({"name": "A", "components": [{"type": "T_All", "me_kind": 3}]})",
                "/components/0/me_kind", "unknown T_Kind value 3"},
        BadCase{"dangling_ref",
                R"({"name": "A", "components": [{"type": "T_All", "mh_obj": {"ref": "A/Z"}}]})",
                "/components/0/mh_obj", "dangling reference \"A/Z\""},
        BadCase{"bad_ref_form", R"({"name": "A", "components": [{"type": "T_All", "mh_obj": "A"}]})",
                "/components/0/mh_obj", "expected {\"ref\""},
        BadCase{"missing_component", R"({"name": "A", "components": [{"type": "T_All",
            "mc_other": {"ref": "A", "component": "T_Other"}}]})",
                "/components/0/mc_other", "object \"A\" has no T_Other"},
        BadCase{"component_of_other_type", R"({"name": "A", "components": [{"type": "T_All",
            "mc_other": {"ref": "A", "component": "T_All"}}]})",
                "/components/0/mc_other", "T_All does not fit a field of type T_Other ref"},
        BadCase{"no_fitting_component",
                R"({"name": "A", "components": [{"type": "T_All", "mc_other": {"ref": "A"}}]})",
                "/components/0/mc_other", "has no component for a T_Other ref"},
        BadCase{"duplicate_siblings",
                R"({"name": "A", "children": [{"name": "B"}, {"name": "C"}, {"name": "B"}]})", "/children/2",
                "duplicate name \"B\" among the children of \"A\""},
        BadCase{"duplicate_roots", R"([{"name": "A"}, {"name": "A"}])", "/1",
                "duplicate name \"A\" among the root"},
        BadCase{"missing_sprite",
                R"({"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "No/such"}]})",
                "/components/0/sprite", "missing sprite \"No/such\""},
        BadCase{"missing_clip",
                R"({"name": "A", "components": [{"type": "AudioSource", "clip": "Audio/none"}]})",
                "/components/0/clip", "missing audio clip \"Audio/none\""},
        BadCase{"escaped_pointer", R"({"name": "A", "components": [{"type": "T_All", "a/b~c": 1}]})",
                "/components/0/a~1b~0c", "unknown field"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.what); });

}  // namespace
