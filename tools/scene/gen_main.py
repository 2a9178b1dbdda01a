#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the game's one scene, assets/scenes/main.json, deterministically (standard library only).

    python3 tools/scene/gen_main.py            # rewrite assets/scenes/main.json
    python3 tools/scene/gen_main.py --stdout   # print it instead
    python3 tools/scene/gen_main.py --check    # exit 1 when the committed file is not what this writes

World space: the design canvas is 720x1280 px at 100 px per unit, 7.2 x 12.8 units with the origin at the
screen centre, and the camera always shows all of it (ortho size 6.4, min width 7.2): a taller phone sees more
height above and below it, a wider tablet more width at the sides. Everything the player taps carries a
BoxCollider the size of its sprite.

Root objects, in scene order:
    Main Camera   Camera
    Menu          the level menu, inactive in the file (C_View shows it at start): back, title, goLev_0..goLev_5, goQuit, goGoogle, goQiro
    Game          C_Game; Levels (tag "l", named "0".."5", C_Loca each), Mobs (C_Mobs, the mobs tagged "m"),
                  Hud (C_Hud: seconds until the last wave, mobs sent), Finish (C_Finish: panel with a dim over
                  the round, digits, goMenu, goRePlay), Finger (C_Finger)
    Fader         C_Fader over a full-screen cover, drawn on top, active at load (it hides itself)
    au_sound      AudioSource + C_Audio, the sound-effect source
    Music         looping AudioSource + C_AudioMusic
    System        C_View, C_Touch
    Cues          C_SelectMark (ring under the selected mob, ghost under a dragging finger) and C_GateFx (a flash
                  over a gate that refuses the mob, a burst where a mob arrives)

The levels' content comes from tools/scene/levels.py when it is there:
    levels.build_levels() -> the "Levels" object (dict), placed at "Game/Levels"; its children are the levels
    levels.build_mobs()   -> a list of mob objects (dicts), placed under "Game/Mobs"
References inside them use paths from the root ("Game/Levels/3/gate_0"). Without levels.py the scene gets six
empty levels, so the menu and the fades work but a round has nothing to lay out.
"""

import argparse
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_json import obj, ref, sprite  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "assets", "scenes", "main.json")

PPU = 100.0  # pixels per world unit of every sprite
LEVELS = 6

# Drawing order, low first. Sprites of one order draw in the file's order, so where two can overlap (neighbouring
# digits by a pixel or two, a burst and a flash on one gate) each has an order of its own: the same one is on top
# whatever the order of the file.
SORT_LEVEL_BACK = 0
SORT_MENU_BACK = 0
SORT_MENU = 10
SORT_MARK = 19      # under the mobs (20 ... 27)
SORT_SIGN = 29      # over the gates' frames (28): a refusing gate's flash
SORT_BURST = 30     # an arrival's burst, over a flash on the same gate
SORT_HUD = 31       # the bar; its digits 32 ... 34, the LAST MOBS sign 35 and its digits 36, 37
SORT_DIM = 38
SORT_FINISH = 40
SORT_PAUSE = 45     # the pause panel and its dim; a round has no finish panel while it is open
SORT_GHOST = 55
SORT_FINGER = 60
SORT_COVER = 1000


# --- small builders -------------------------------------------------------------------------------------

def box(w_px, h_px):
    return {"type": "BoxCollider", "size": [w_px / PPU, h_px / PPU, 1]}


def button(name, sprite_path, size_px, position, sort_order=SORT_MENU):
    """An in-game button: named after its Button value, tag "b"."""
    return obj(name, tag="b", position=position, components=[
        sprite(sprite_path, sort_order),
        box(*size_px),
        {"type": "C_Button", "me_button": name},
    ])


def ease_out_back(overshoot=1.1):
    """0 -> a little over 1 -> 1 within a second: the grow-in of panels and the finger."""
    return [[0, 0, 0, 4], [0.6, overshoot, 0, 0], [1, 1, 0, 0]]


# --- the parts of the scene -----------------------------------------------------------------------------

def camera():
    return obj("Main Camera", position=[0, 0, -10],
               components=[{"type": "Camera", "ortho_size": 6.4, "min_width": 7.2,
                            "background": [0.08, 0.09, 0.12, 1]}])


def menu():
    children = [
        obj("back", components=[sprite("UI/menu_back", SORT_MENU_BACK)]),
        obj("title", position=[0, 4.3, 0], components=[sprite("UI/title", SORT_MENU)]),
    ]
    # Two columns of three level buttons, 300x128 px each, each with a badge for the level's best at its lower
    # right (hidden while the level has none).
    for k in range(LEVELS):
        col, row = k % 2, k // 2
        b = button("goLev_%d" % k, "UI/btn_level_%d" % k, (300, 128), [-1.65 + 3.3 * col, 1.9 - 1.6 * row, 0])
        b["children"] = [level_badge()]
        children.append(b)
    # Quit and site hug the left and right edges on any aspect; rate stays in the middle.
    children.append(obj("edge_left", position=[-3.6, -4.4, 0],
                        components=[{"type": "C_BorderAuto", "me_position": "MiddleLeft"}],
                        children=[button("goQuit", "UI/btn_quit", (220, 96), [1.3, 0, 0])]))
    children.append(button("goGoogle", "UI/btn_rate", (220, 96), [0, -4.4, 0]))
    children.append(obj("edge_right", position=[3.6, -4.4, 0],
                        components=[{"type": "C_BorderAuto", "me_position": "MiddleRight"}],
                        children=[button("goQiro", "UI/btn_site", (220, 96), [-1.3, 0, 0])]))
    # Inactive in the file: the controller shows it at start, and the trace records that it did.
    return obj("Menu", active=False, children=children, components=[{
        "type": "C_LevelBests",
        "mmh_badge": [ref("Menu/goLev_%d/best" % k) for k in range(LEVELS)],
        "mm_spRenDigits": [ref("Menu/goLev_%d/best/digit_%d" % (k, i), "SpriteRenderer")
                           for k in range(LEVELS) for i in range(2)],
        "mm_numbers": ["UI/num_%d" % d for d in range(10)],
    }])


def level_badge():
    """The level's best on its button: a star and two digits at 0.4 size, left-aligned after the star."""
    digits = [obj("digit_%d" % i, position=[0.06 + 0.26 * i, 0.01, 0], scale=[0.4, 0.4, 1],
                  components=[sprite(None, SORT_MENU + 2 + i)]) for i in range(2)]
    return obj("best", active=False, position=[0.98, -0.62, 0], components=[sprite("UI/best_badge", SORT_MENU + 1)],
               children=digits)


def fallback_levels():
    levels = []
    for k in range(LEVELS):
        levels.append(obj(str(k), tag="l", components=[
            {"type": "C_Loca", "mmh_pointStart": [], "mmh_pointEnd": []},
        ], children=[obj("back", components=[sprite("Levels/%d/back" % k, SORT_LEVEL_BACK)])]))
    return obj("Levels", children=levels)


def load_levels_module():
    """tools/scene/levels.py when it is there; a fault inside it stops the generator rather than hiding."""
    if not os.path.exists(os.path.join(HERE, "levels.py")):
        return None
    sys.dont_write_bytecode = True  # no __pycache__ in the source tree
    sys.path.insert(0, HERE)
    try:
        import levels
    finally:
        sys.path.pop(0)
    return levels


def digits(prefix, y):
    """Three digit renderers, element 0 the units (rightmost)."""
    return [obj("%s_%d" % (prefix, i), position=[0.7 - 0.7 * i, y, 0],
                components=[sprite(None, SORT_FINISH + 2)]) for i in range(3)]


def finish():
    cur = digits("cur", 1.0)
    best = digits("best", -0.55)
    back = obj("bg", scale=[0, 0, 1], components=[sprite("UI/finish_back", SORT_FINISH)], children=cur + best + [
        button("goMenu", "UI/btn_menu", (240, 100), [-1.35, -2.3, 0], SORT_FINISH + 2),
        button("goRePlay", "UI/btn_replay", (240, 100), [1.35, -2.3, 0], SORT_FINISH + 2),
        # over the title band when the round raised a best
        obj("new_best", active=False, position=[0, 2.66, 0], components=[sprite("UI/new_best", SORT_FINISH + 3)]),
    ])
    # The round behind the open panel is dimmed (the cover is larger than any screen).
    # At nine tenths of its picture the panel stays clear of the gates along the top of every level; the dim
    # is scaled back up so that it still covers any screen.
    dim = obj("dim", scale=[1.12, 1.12, 1], components=[sprite("UI/cover", SORT_DIM, color=[1, 1, 1, 0.6])])
    panel = obj("Panel", active=False, scale=[0.9, 0.9, 1], children=[dim, back])
    base = "Game/Finish/Panel/bg/"
    return obj("Finish", components=[{
        "type": "C_Finish",
        "mac_show": ease_out_back(),
        "mh_objFinish": ref("Game/Finish/Panel"),
        "mh_transFinish_bg": ref("Game/Finish/Panel/bg"),
        "mm_spRenBest": [ref(base + "best_%d" % i, "SpriteRenderer") for i in range(3)],
        "mm_spRenCur": [ref(base + "cur_%d" % i, "SpriteRenderer") for i in range(3)],
        "mm_numbers": ["UI/num_%d" % d for d in range(10)],
        "mh_newBest": ref("Game/Finish/Panel/bg/new_best"),
    }], children=[panel])


def finger():
    hand = obj("finger", active=False, scale=[0, 0, 1], position=[0, 0, -1],
               components=[sprite("UI/finger", SORT_FINGER, color=[1, 1, 1, 0])])
    return obj("Finger", components=[{
        "type": "C_Finger",
        "mac_show": ease_out_back(1.15),
        "mac_moving": [[0, 1], [1, 1]],
        "mac_hide": [[0, 1, 0, 0], [1, 0, -1, -1]],
        "mh_finderObj": ref("Game/Finger/finger"),
        "mh_finderTrans": ref("Game/Finger/finger"),
        "mh_finderSpren": ref("Game/Finger/finger", "SpriteRenderer"),
    }], children=[hand])


HUD_Y = 5.9  # in the strip along the top of every level, above the upper gates


def hud():
    """The slim bar along the top of a round: seconds until the last wave, mobs sent."""
    def slots(prefix, xs):
        return [obj("%s_%d" % (prefix, i), position=[x, 0.02, 0], scale=[0.5, 0.5, 1],
                    components=[sprite(None, SORT_HUD + 1 + i)]) for i, x in enumerate(xs)]
    time = slots("time", [-1.35, -1.05])
    sent = slots("sent", [0.74, 1.04, 1.34])
    # Once no more waves come, "LAST MOBS" and how many are still in play cover the clock and its seconds.
    left = [obj("left_%d" % i, position=[x, 0.02, 0], scale=[0.5, 0.5, 1],
                components=[sprite(None, SORT_HUD + 5 + i)]) for i, x in enumerate([0.55, 0.85])]
    last = obj("last", active=False, position=[-1.1, 0, 0], components=[sprite("UI/hud_last", SORT_HUD + 4)],
               children=left)
    bar = obj("bar", active=False, position=[0, HUD_Y, 0], components=[sprite("UI/hud_bar", SORT_HUD)],
              children=time + sent + [last])
    base = "Game/Hud/bar/"
    return obj("Hud", components=[{
        "type": "C_Hud",
        "mh_bar": ref("Game/Hud/bar"),
        "mm_spRenTime": [ref(base + o["name"], "SpriteRenderer") for o in time],
        "mm_spRenSent": [ref(base + o["name"], "SpriteRenderer") for o in sent],
        "mm_numbers": ["UI/num_%d" % d for d in range(10)],
        "mh_last": ref("Game/Hud/bar/last"),
        "mm_spRenLast": [ref(base + "last/" + o["name"], "SpriteRenderer") for o in left],
    }], children=[bar])


def pause():
    """The pause button at the top right of a round (on the right edge of any aspect, level with the bar) and
    the panel it opens: RESUME, MENU (goMenu, as the Back key), SOUND ON/OFF over a dim that takes every other
    tap (an untagged collider nearer the camera than the round)."""
    edge = obj("edge", position=[3.6, HUD_Y, 0],
               components=[{"type": "C_BorderAuto", "me_position": "MiddleRight"}],
               children=[button("goPause", "UI/btn_pause", (96, 96), [-0.62, 0, 0], SORT_HUD + 1)])
    menu_button = button("goMenu", "UI/btn_menu", (240, 100), [0, -0.25, -1], SORT_PAUSE + 2)
    panel = obj("Panel", active=False, position=[0, 0, -2], children=[
        obj("blocker", components=[sprite("UI/cover", SORT_PAUSE, color=[1, 1, 1, 0.55]), box(1000, 1700)]),
        obj("bg", position=[0, 0, -0.5], components=[sprite("UI/pause_back", SORT_PAUSE + 1)]),
        button("goResume", "UI/btn_resume", (240, 100), [0, 1.05, -1], SORT_PAUSE + 2),
        menu_button,
        button("goSound", "UI/btn_sound_on", (240, 100), [0, -1.55, -1], SORT_PAUSE + 2),
    ])
    return obj("Pause", components=[{
        "type": "C_Pause",
        "mh_button": ref("Game/Pause/edge/goPause"),
        "mh_panel": ref("Game/Pause/Panel"),
        "mh_soundSpRen": ref("Game/Pause/Panel/goSound", "SpriteRenderer"),
        "mp_soundOn": "UI/btn_sound_on",
        "mp_soundOff": "UI/btn_sound_off",
        "mc_finish": ref("Game/Finish", "C_Finish"),
    }], children=[edge, panel])


def cues():
    """Signs around the player's move; after System, so they see the pointer input of the same frame."""
    mark = obj("mark", active=False, components=[sprite("UI/sel_ring", SORT_MARK)])
    ghost = obj("ghost", active=False, position=[0, 0, -1],
                components=[sprite(None, SORT_GHOST, color=[1, 1, 1, 0.7])])
    flashes = [obj("flash_%d" % i, active=False, position=[0, 0, -0.5],
                   components=[sprite("UI/gate_wrong", SORT_SIGN)]) for i in range(2)]
    bursts = [obj("burst_%d" % i, active=False, position=[0, 0, -0.5],
                  components=[sprite("UI/arrive", SORT_BURST)]) for i in range(3)]
    return obj("Cues", components=[
        {"type": "C_SelectMark", "mh_mark": ref("Cues/mark"), "mh_ghost": ref("Cues/ghost"),
         "mh_ghostSpRen": ref("Cues/ghost", "SpriteRenderer")},
        {"type": "C_GateFx", "mmh_flash": [ref("Cues/" + o["name"]) for o in flashes],
         "mmh_burst": [ref("Cues/" + o["name"]) for o in bursts]},
    ], children=[mark, ghost] + flashes + bursts)


def game(levels_mod):
    if levels_mod is not None:
        levels = copy.deepcopy(levels_mod.build_levels())
        mobs = copy.deepcopy(list(levels_mod.build_mobs()))
    else:
        levels, mobs = fallback_levels(), []
    levels["name"] = "Levels"
    pool = obj("Mobs", components=[{
        "type": "C_Mobs",
        "mc_finish": ref("Game/Finish", "C_Finish"),
        "mc_finder": ref("Game/Finger", "C_Finger"),
    }], children=mobs)
    return obj("Game", components=[{"type": "C_Game", "mc_mobs": ref("Game/Mobs", "C_Mobs")}],
               children=[levels, pool, hud(), finish(), finger(), pause()])


def fader():
    # Black, transparent until the first fade; the cover is larger than any phone's view.
    return obj("Fader", components=[
        sprite("UI/cover", SORT_COVER, color=[0, 0, 0, 0]),
        {"type": "C_Fader", "m_spRen": ref("Fader", "SpriteRenderer")},
    ])


def audio():
    return [
        obj("au_sound", components=[{"type": "AudioSource"}, {"type": "C_Audio"}]),
        obj("Music", components=[
            {"type": "AudioSource", "clip": "Audio/music", "loop": True, "volume": 0},
            {"type": "C_AudioMusic"},
        ]),
    ]


def system():
    return obj("System", components=[
        {"type": "C_View",
         "mh_objMenu": ref("Menu"),
         "mc_game": ref("Game", "C_Game"),
         "mc_finish": ref("Game/Finish", "C_Finish")},
        {"type": "C_Touch"},
    ])


def build_scene():
    return [camera(), menu(), game(load_levels_module()), fader()] + audio() + [system(), cues()]


def _dump(v, indent):
    """JSON with objects one key a line and flat arrays of scalars on one line, so diffs stay readable."""
    pad, inner = " " * indent, " " * (indent + 1)
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = ["%s%s: %s" % (inner, json.dumps(k), _dump(x, indent + 1)) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v) or all(
                isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x) for x in v):
            return json.dumps(v, ensure_ascii=False)
        items = [inner + _dump(x, indent + 1) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(v, ensure_ascii=False)


def render(scene):
    return _dump(scene, 0) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--stdout", action="store_true", help="print the scene instead of writing it")
    ap.add_argument("--check", action="store_true", help="fail when the committed scene differs")
    ap.add_argument("--out", default=OUT, help="file to write (default assets/scenes/main.json)")
    args = ap.parse_args()
    text = render(build_scene())
    if args.stdout:
        sys.stdout.write(text)
        return 0
    if args.check:
        try:
            with open(args.out, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print("%s is not up to date: run tools/scene/gen_main.py" % args.out, file=sys.stderr)
            return 1
        return 0
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
