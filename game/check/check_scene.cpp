/*
 * Examines a loaded scene and returns what is wrong with it as lines of text. check_play_scene
 * fills one Checker: first the components that must exist and be wired, then tags, numbering and
 * level buttons, then the contents of levels and mobs, and last sounds, update order and ad
 * templates. A finding does not stop the run, so one pass can list many faults together. The
 * objects may not have been created yet, so activity is worked out from their own flags.
 * is_play_scene answers separately whether a scene has such parts at all.
 */
#include "game/check/check_scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "ads/facade/check_templates.hpp"
#include "engine/app/resources.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/audio/C_AudioMusic.hpp"
#include "game/play/C_Finger.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mob.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/play/C_PointEnd.hpp"
#include "game/shell/C_Button.hpp"
#include "game/shell/C_Fader.hpp"
#include "game/shell/C_Game.hpp"
#include "game/shell/C_Loca.hpp"
#include "game/shell/C_Touch.hpp"
#include "game/shell/C_View.hpp"
#include "game/shell/numbered.hpp"
#include "game/update_order.hpp"

namespace {

constexpr size_t m_mobsMin = 3;  // a wave needs two icons, one of them without its mob
constexpr size_t m_mobsMax = 8;  // the dispatch sounds cover ids 0 ... 7
constexpr size_t m_gatesMin = 2;

// The file's own flags: a load without creation has not worked out the hierarchy yet.
bool active_in_file(const engine::SceneObject& o) {
    // One inactive ancestor is enough to make the object inactive, even when its own flag is set.
    for (const engine::SceneObject* p = &o; p; p = p->parent())
        if (!p->active_self()) return false;
    return true;
}

// "1.08": the height as the game writes it, without trailing zeros.
std::string walk_in_height() {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(C_Mob::m_posStartY));
    return text;
}

// World y from the file's positions and scales (the transforms of an uncreated load are complete).
float world_y(const engine::SceneObject& o) {
    return o.transform().position().y;
}

// Gathers the findings for one scene. Its methods add to out and carry on; where a missing part
// would leave nothing to examine, they return or skip it.
struct Checker {
    std::vector<std::string> out;
    const engine::Camera* camera = nullptr;  // the view every screen shows whole, when the scene has one

    // A start point or a gate whose centre no screen shows: its mob cannot be pressed, or sent there.
    void in_view(const engine::SceneObject& o, const char* what) {
        // Without a known view nothing can be judged, so the test is left out.
        if (!camera) return;
        const engine::Vec3 c = camera->object().transform().position(), p = o.transform().position();
        // min_width is a full width and ortho_size already half a height. With 6 and 5 and the
        // camera at (0, 0) the view is x -3 ... 3, y -5 ... 5, so a point at (3.2, 0) is reported
        // and one at (3, 5) is not.
        const float half_w = camera->min_width / 2, half_h = camera->ortho_size;
        // A min_width of 0 or less sets no side limits, which leaves only the height to test.
        const bool out_x = camera->min_width > 0 && std::fabs(p.x - c.x) > half_w;
        if (!out_x && std::fabs(p.y - c.y) <= half_h) return;
        char text[160];
        std::snprintf(text, sizeof text,
                      "%s at (%g, %g) is outside the view every screen shows (x %g ... %g, y %g ... %g)",
                      what, static_cast<double>(p.x), static_cast<double>(p.y),
                      static_cast<double>(c.x - half_w), static_cast<double>(c.x + half_w),
                      static_cast<double>(c.y - half_h), static_cast<double>(c.y + half_h));
        add(o, std::string(text) + ", so no player can reach it");
    }

    void add(const engine::SceneObject& o, const std::string& what) { out.push_back(o.path() + ": " + what); }
    void add(const std::string& where, const std::string& what) { out.push_back(where + ": " + what); }

    // Objects named by their number 0 ... n-1, each once; `kind` names them in findings.
    void numbered(const std::vector<engine::SceneObject*>& objs, const char* kind) {
        // No separate search for gaps is needed: n names that are distinct and all within 0 ...
        // n-1 must fill the range. Of "0", "1" and "3" the last is out of range; of "0", "1" and
        // "1" the second "1" is reported with the path of the first.
        std::map<int, const engine::SceneObject*> seen;
        for (const engine::SceneObject* o : objs) {
            int32_t id = -1;
            if (!parse_number_name(o->name(), id)) {
                add(*o, std::string(kind) + " name \"" + o->name() + "\" is not its number");
            } else if (id < 0 || static_cast<size_t>(id) >= objs.size()) {
                add(*o, std::string(kind) + " number " + std::to_string(id) + " is out of range 0 ... " +
                            std::to_string(objs.size() - 1));
            } else if (auto [it, fresh] = seen.emplace(id, o); !fresh) {
                add(*o, std::string(kind) + " number " + std::to_string(id) + " is also used by " +
                            it->second->path());
            }
        }
    }

    void sprite(const std::string& where, const std::string& path) {
        if (!engine::Resources::exists_sprite(path)) add(where, "missing sprite resource \"" + path + "\"");
    }

    // starts is the number of start points of the level, because a gate keeps one path for each of
    // them, picked by index.
    void gate(const C_PointEnd& g, const std::string& where, size_t starts) {
        const engine::SceneObject& o = g.object();
        if (!o.compare_tag("pe")) add(o, "gate of " + where + " is not tagged \"pe\"");
        if (!o.get_component<engine::BoxCollider>()) add(o, "gate has no BoxCollider");
        if (!g.mh_spRen) add(o, "gate has no icon renderer mh_spRen");
        if (!g.mh_spRenOpacity) add(o, "gate has no highlight renderer mh_spRenOpacity");
        // With two paths and four start points this reports 2 and 3. Paths beyond the number of
        // start points are not reported.
        for (size_t k = g.mm_path.size(); k < starts; ++k)
            add(o, "no path for start point " + std::to_string(k) + " of " + where);
        for (size_t k = 0; k < g.mm_path.size(); ++k) {
            const auto& legs = g.mm_path[k].mm_pathPoint;
            for (size_t i = 0; i < legs.size(); ++i)
                if (legs[i].m_forward < 0 || legs[i].m_forward > 3)
                    add(o, "path " + std::to_string(k) + " leg " + std::to_string(i) + ": direction code " +
                               std::to_string(legs[i].m_forward) + " is outside 0 ... 3");
        }
    }

    void level(const engine::SceneObject& o) {
        const C_Loca* loca = o.get_component<C_Loca>();
        // check_play_scene reports the missing C_Loca itself, so leaving here loses no finding.
        if (!loca) return;
        if (loca->mmh_pointStart.empty()) add(o, "level has no start point");
        for (size_t i = 0; i < loca->mmh_pointStart.size(); ++i) {
            const engine::Transform* s = loca->mmh_pointStart[i];
            if (s) in_view(s->object(), "start point");
            // The empty slot has to be ruled out before world_y reads the object behind it.
            if (!s)
                add(o, "start point " + std::to_string(i) + " is not set");
            else if (world_y(s->object()) >= C_Mob::m_posStartY)
                // A mob appears at that height and walks down until it is below its start point; from
                // there or above, the first step already ends the walk-in.
                add(s->object(), "start point is not below the walk-in height " + walk_in_height() +
                                     ", so its mob stops after one frame and waits above its start point");
        }
        // Empty slots count towards the size here and get their own finding below.
        if (loca->mmh_pointEnd.size() < m_gatesMin)
            add(o, "level has " + std::to_string(loca->mmh_pointEnd.size()) + " gates, needs at least " +
                       std::to_string(m_gatesMin));
        for (size_t i = 0; i < loca->mmh_pointEnd.size(); ++i) {
            const C_PointEnd* g = loca->mmh_pointEnd[i];
            if (!g) {
                add(o, "gate " + std::to_string(i) + " is not set");
                continue;
            }
            gate(*g, "level " + o.path(), loca->mmh_pointStart.size());
            in_view(g->object(), "gate");
            // Only the selected level is shown: a gate of another object is hidden or elsewhere in its round.
            if (!inside(g->object(), o))
                add(o, "gate " + std::to_string(i) + " is " + g->object().path() +
                           ", outside the level: it is not shown with it, so no mob can be sent there");
        }
        // A gate the level does not list gets no icon and keeps id 0: it would take mob 0.
        for_each_below(o, [&](const engine::SceneObject& d) {
            const C_PointEnd* g = d.get_component<C_PointEnd>();
            if (g && d.compare_tag("pe") &&
                std::find(loca->mmh_pointEnd.begin(), loca->mmh_pointEnd.end(), g) ==
                    loca->mmh_pointEnd.end())
                add(d,
                    "gate is not in mmh_pointEnd of its level " + o.path() + ", so it never shows an icon");
        });
    }

    // Climbs from the object to the top and compares addresses; the root counts as inside itself.
    static bool inside(const engine::SceneObject& _o, const engine::SceneObject& _root) {
        for (const engine::SceneObject* p = &_o; p; p = p->parent())
            if (p == &_root) return true;
        return false;
    }

    // Visits a parent before its children, down to any depth, and leaves out _o itself.
    template <class F>
    static void for_each_below(const engine::SceneObject& _o, F&& _f) {
        for (const engine::SceneObject* c : _o.children()) {
            _f(*c);
            for_each_below(*c, _f);
        }
    }

    void mob(const engine::SceneObject& o) {
        const C_Mob* m = o.get_component<C_Mob>();
        // A tagged object without C_Mob already has its finding from check_play_scene.
        if (!m) return;
        if (!active_in_file(o)) add(o, "mob is not active at load, so the pool does not find it");
        if (!m->mh_trans || !m->mh_boxCollider || !m->mh_spRenIcon)
            add(o, "mob needs mh_trans, mh_boxCollider and mh_spRenIcon");
        if (m->mm_animeV.empty()) add(o, "mob has no vertical walking frames (mm_animeV), so no gate icon");
        if (m->mm_animeH.empty()) add(o, "mob has no horizontal walking frames (mm_animeH)");
        // An object named "3" needs "Mobs/3/v_s". A name that is no number gives no path to look
        // up and is reported by numbered.
        int32_t id = -1;
        if (parse_number_name(o.name(), id) && id >= 0)
            sprite(o.path(), "Mobs/" + std::to_string(id) + "/v_s");
    }

    // The one component of a kind that the game is wired around; null when there is none or several.
    template <class T>
    const T* single(engine::Scene& scene, const char* type) {
        // The search must include inactive components, or one that is switched off would be
        // reported as missing.
        const std::vector<T*> all = scene.find_components<T>(true);
        if (all.empty()) {
            add("scene", std::string("no ") + type + ", needs exactly one");
            return nullptr;
        }
        if (all.size() > 1) {
            add("scene", std::to_string(all.size()) + " " + type + ", needs exactly one");
            return nullptr;
        }
        // An inactive one gets a finding but is still returned, so its references are checked in
        // the same pass.
        if (!active_in_file(all[0]->object()))
            add(all[0]->object(), std::string(type) + " is not active at load, so it never runs");
        return all[0];
    }

    // A null c means single has already reported the component, so nothing is added twice. ok is
    // worked out before the call, which is why the callers test the pointer again in it.
    void wired(const engine::Component* c, bool ok, const char* what) {
        if (c && !ok) add(c->object(), what);
    }

    template <class V>
    static bool all_set(const V& v, size_t n) {
        // The size test comes first so that the loop stays within v. Entries after the first n are
        // ignored: twelve set digits pass a test for 10.
        if (v.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (!v[i]) return false;
        return true;
    }

    // The components, objects and references that the start-up and the round reach without checking.
    void contract(engine::Scene& scene) {
        const C_View* view = single<C_View>(scene, "C_View");
        wired(view, view && view->mh_objMenu && view->mc_game && view->mc_finish,
              "C_View needs mh_objMenu, mc_game and mc_finish");
        const C_Fader* fader = single<C_Fader>(scene, "C_Fader");
        wired(fader, fader && fader->m_spRen, "C_Fader needs its cover m_spRen");
        const C_Game* game = single<C_Game>(scene, "C_Game");
        wired(game, game && game->mc_mobs, "C_Game needs mc_mobs");
        const C_Mobs* mobs = single<C_Mobs>(scene, "C_Mobs");
        wired(mobs, mobs && mobs->mc_finish && mobs->mc_finder, "C_Mobs needs mc_finish and mc_finder");
        const C_Finish* finish = single<C_Finish>(scene, "C_Finish");
        wired(finish,
              finish && finish->mh_objFinish && finish->mh_transFinish_bg &&
                  all_set(finish->mm_spRenCur, 3) && all_set(finish->mm_spRenBest, 3) &&
                  all_set(finish->mm_numbers, 10),
              "C_Finish needs mh_objFinish, mh_transFinish_bg, three renderers in mm_spRenCur and in "
              "mm_spRenBest, and the ten digits in mm_numbers");
        const C_Finger* finger = single<C_Finger>(scene, "C_Finger");
        wired(finger, finger && finger->mh_finderObj && finger->mh_finderTrans && finger->mh_finderSpren,
              "C_Finger needs mh_finderObj, mh_finderTrans and mh_finderSpren");
        single<C_Touch>(scene, "C_Touch");
        // Several cameras pass here, but check_play_scene then sets no view, and the in_view tests
        // fall away.
        if (scene.find_components<engine::Camera>(true).empty()) add("scene", "no Camera to aim the pointer");

        const engine::SceneObject* sound = nullptr;
        // The first active object of that name decides; a later one with an AudioSource does not
        // make up for it.
        for (const engine::SceneObject* o : scene.objects())
            if (o->name() == "au_sound" && active_in_file(*o)) {
                sound = o;
                break;
            }
        if (!sound)
            add("scene", "no active object named \"au_sound\" for the sound effects");
        else if (!sound->get_component<engine::AudioSource>())
            add(*sound, "the sound-effect object has no AudioSource");
        // A scene without C_AudioMusic passes; where it exists, its own object must carry the
        // source.
        for (const C_AudioMusic* music : scene.find_components<C_AudioMusic>(true))
            if (!music->object().get_component<engine::AudioSource>())
                add(music->object(), "C_AudioMusic has no AudioSource beside it");
    }
};

}  // namespace

bool is_play_scene(engine::Scene& scene) {
    // One tag or component is enough, so a scene that lacks most of its parts still counts as a
    // play scene.
    for (const engine::SceneObject* o : scene.objects()) {
        if (o->compare_tag("l") || o->compare_tag("m") || o->compare_tag("pe") || o->compare_tag("b"))
            return true;
        if (o->get_component<C_View>() || o->get_component<C_Fader>() || o->get_component<C_Game>() ||
            o->get_component<C_Mobs>() || o->get_component<C_Finish>() || o->get_component<C_Finger>() ||
            o->get_component<C_Touch>())
            return true;
    }
    return false;
}

std::vector<std::string> check_play_scene(engine::Scene& scene) {
    Checker c;
    // Set before the levels are checked, since in_view reads it. With two cameras there is no
    // telling which view counts, so it stays null.
    if (auto cams = scene.find_components<engine::Camera>(true); cams.size() == 1) c.camera = cams.front();
    c.contract(scene);
    // Filled completely before use, because numbering, the button test and the mob limits depend
    // on the final counts.
    std::vector<engine::SceneObject*> levels, mobs;
    for (engine::SceneObject* o : scene.objects()) {
        if (o->compare_tag("l")) {
            // Collected even if inactive or without C_Loca, so one such level does not make the
            // numbers of the others look out of range.
            levels.push_back(o);
            if (!o->get_component<C_Loca>()) c.add(*o, "tagged \"l\" without C_Loca");
            if (!active_in_file(*o))
                c.add(*o, "level is not active at load, so the registry does not find it");
        } else if (o->compare_tag("m")) {
            mobs.push_back(o);
            if (!o->get_component<C_Mob>()) c.add(*o, "tagged \"m\" without C_Mob");
        } else if (o->compare_tag("b")) {
            if (!o->get_component<C_Button>()) c.add(*o, "tagged \"b\" without C_Button");
        } else if (o->compare_tag("pe")) {
            if (!o->get_component<C_PointEnd>()) c.add(*o, "tagged \"pe\" without C_PointEnd");
        }
    }
    c.numbered(levels, "level");
    // Each level button selects the level of its number.
    for (engine::SceneObject* o : scene.objects()) {
        const C_Button* b = o->get_component<C_Button>();
        if (!b) continue;
        // The distance from goLev_0 is the level number, which relies on the goLev values being
        // consecutive in the enum. With four levels goLev_3 passes and goLev_4 is reported; other
        // buttons fall outside 0 ... 5 and are skipped.
        const int k = static_cast<int>(b->me_button) - static_cast<int>(C_Enums::Button::goLev_0);
        if (k >= 0 &&
            k <= static_cast<int>(C_Enums::Button::goLev_5) - static_cast<int>(C_Enums::Button::goLev_0) &&
            static_cast<size_t>(k) >= levels.size())
            c.add(*o, "button goLev_" + std::to_string(k) + " selects level " + std::to_string(k) +
                          ", but the scene has " + std::to_string(levels.size()) + " levels");
    }
    c.numbered(mobs, "mob");
    // Both limits are allowed values: 3 and 8 mobs pass, 2 and 9 do not.
    if (mobs.size() < m_mobsMin || mobs.size() > m_mobsMax)
        c.add("scene", std::to_string(mobs.size()) + " mobs tagged \"m\", needs " +
                           std::to_string(m_mobsMin) + " ... " + std::to_string(m_mobsMax));
    for (const engine::SceneObject* o : levels) c.level(*o);
    for (const engine::SceneObject* o : mobs) c.mob(*o);
    for (std::string_view path : C_Audio::m_clipPaths)
        if (!engine::Resources::exists_clip(path))
            c.add("C_Audio", "missing clip resource \"" + std::string(path) + "\"");
    // The strings are moved out of the returned list, which lives until the loop ends.
    for (std::string& f : check_update_order(scene)) c.out.push_back(std::move(f));
    // C_View starts the ad layer as the scene starts: a template it cannot use stops the run there.
    if (!scene.find_components<C_View>(true).empty())
        for (std::string& f : QiroPlugin::Support::check_ad_templates()) c.out.push_back(std::move(f));
    // An empty list means that no check found anything.
    return c.out;
}
