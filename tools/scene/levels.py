#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The six levels and the mob kinds of the scene, for tools/scene/gen_main.py (standard library only).

    build_levels() -> the "Levels" object: children "0" ... "5", tag "l", each with C_Loca, a backdrop, its
                      start points and its gates (tag "pe", C_PointEnd with one path from every start point)
    build_mobs()   -> the mob objects, named by id, tag "m", each with C_Mob; placed under "Game/Mobs"

World: 100 px per unit, origin at the screen centre, 12.8 units high and 7.2 wide on a 9:16 screen. A mob
appears at y = 1.08 (fixed by the game) above its start point, walks down to the start point's y and waits
there. Gates sit in a row near the top, a row near the bottom or on the sides. A path leaves the waiting row
along a corridor (up or down), turns toward the gate's x and walks into the gate, where the mob vanishes.

To add a level: append a Level(...) to LEVELS (and a backdrop "Levels/<k>/back"; the menu offers six level
buttons). To add a mob kind: raise MOB_KINDS (at most 8: the dispatch sounds cover ids 0 ... 7) and supply
the sprites "Mobs/<id>/v_0..3", "h_0..3" and "v_s".
"""

from scene_json import obj, ref, sprite

MOB_KINDS = 8
WALK_IN_Y = 1.08    # where a shown mob appears (the game's constant)
WAIT_Y = 0.2        # the waiting row: start points' y
CORRIDOR_UP = 2.5   # the row along which mobs cross toward the upper gates
CORRIDOR_DOWN = -1.7  # the row along which mobs cross toward the lower gates
TOP_Y = 3.9         # upper gates
BOTTOM_Y = -3.9     # lower gates; clear of the finish panel's buttons below the centre
SIDE_X = 2.75       # gates on the left and right edges
GATE_Z = 0.0
MOB_Z = 0.3         # behind the gates along the camera's view, so a release over a gate finds the gate

PPU = 100.0
GATE_PX = 150
MOB_PX = 100

SORT_BACK = 0
SORT_GATE = 5
SORT_GLOW = 6
SORT_ICON = 7
SORT_MOB = 20       # + the mob's id: where two mobs cross, the same one is on top (and takes the tap) whatever
                    # their order in the file
SORT_FRAME = 28     # the gate's stone frame, over a mob walking into the gate


def _fail(what):
    # A clear line for whoever edits the content, not a traceback.
    raise SystemExit("tools/scene/levels.py: " + what)


if not 3 <= MOB_KINDS <= 8:
    _fail("MOB_KINDS is %d; a scene has 3 to 8 mob kinds (a wave needs three, the dispatch sounds cover ids 0 ... 7)"
          % MOB_KINDS)
assert SORT_MOB + MOB_KINDS <= SORT_FRAME

UP, LEFT, DOWN, RIGHT = 0, 1, 2, 3


class Level:
    def __init__(self, starts, gates):
        self.starts = starts  # x of each start point, left to right
        self.gates = gates    # (x, y) of each gate


LEVELS = [
    # 2 gates, 1 start point: one mob a wave, one icon without its mob
    Level([0.0], [(-1.8, BOTTOM_Y), (1.8, BOTTOM_Y)]),
    # 3 gates along the bottom, 2 start points
    Level([-1.2, 1.2], [(-2.4, BOTTOM_Y), (0.0, BOTTOM_Y), (2.4, BOTTOM_Y)]),
    # 4 gates in the corners, 2 start points
    Level([-1.0, 1.0], [(-1.9, TOP_Y), (1.9, TOP_Y), (-1.9, BOTTOM_Y), (1.9, BOTTOM_Y)]),
    # 2 gates on the sides, 2 at the bottom, 3 start points
    Level([-1.6, 0.0, 1.6], [(-SIDE_X, 2.6), (SIDE_X, 2.6), (-1.4, BOTTOM_Y), (1.4, BOTTOM_Y)]),
    # 3 gates at the top, 2 at the bottom, 3 start points
    Level([-1.8, 0.0, 1.8], [(-2.4, TOP_Y), (0.0, TOP_Y), (2.4, TOP_Y), (-1.5, BOTTOM_Y), (1.5, BOTTOM_Y)]),
    # 6 gates, 4 start points
    Level([-2.4, -0.8, 0.8, 2.4], [(-2.4, TOP_Y), (0.0, TOP_Y), (2.4, TOP_Y),
                                   (-2.4, BOTTOM_Y), (0.0, BOTTOM_Y), (2.4, BOTTOM_Y)]),
]


def _r(v):
    return round(v, 4)


def leg(direction, point):
    return {"m_point": _r(point), "m_forward": direction}


def path_legs(sx, sy, gx, gy):
    """Legs from a mob waiting at (sx, sy) into the gate at (gx, gy); the last one ends at the gate's centre."""
    legs = []
    horizontal = None if abs(gx - sx) < 1e-6 else (LEFT if gx < sx else RIGHT)
    if abs(gx) >= SIDE_X - 1e-6 and abs(gy - sy) > 1e-6:
        # A side gate: climb or drop to its height, then walk sideways into it.
        legs.append(leg(UP if gy > sy else DOWN, gy))
        legs.append(leg(horizontal if horizontal is not None else (LEFT if gx < 0 else RIGHT), gx))
        return legs
    vertical = UP if gy > sy else DOWN
    if horizontal is not None:
        legs.append(leg(vertical, CORRIDOR_UP if vertical == UP else CORRIDOR_DOWN))
        legs.append(leg(horizontal, gx))
    legs.append(leg(vertical, gy))
    return legs


def _box(px):
    return {"type": "BoxCollider", "size": [px / PPU, px / PPU, 1]}


def build_level(k, level, base="Game/Levels"):
    root = "%s/%d" % (base, k)
    children = [obj("back", components=[sprite("Levels/%d/back" % k, SORT_BACK)])]
    for i, sx in enumerate(level.starts):
        children.append(obj("start_%d" % i, position=[sx, WAIT_Y, 0]))
    for g, (gx, gy) in enumerate(level.gates):
        name = "gate_%d" % g
        paths = [{"mm_pathPoint": path_legs(sx, WAIT_Y, gx, gy)} for sx in level.starts]
        children.append(obj(name, tag="pe", position=[gx, gy, GATE_Z], components=[
            sprite("Gates/gate", SORT_GATE),
            _box(GATE_PX),
            {"type": "C_PointEnd",
             "mh_spRen": ref("%s/%s/icon" % (root, name), "SpriteRenderer"),
             "mh_spRenOpacity": ref("%s/%s/glow" % (root, name), "SpriteRenderer"),
             "mm_path": paths},
        ], children=[
            # The highlight's colour stays as set here; the pulse changes only its alpha.
            obj("glow", components=[sprite("Mobs/0/v_s", SORT_GLOW, color=[1, 1, 1, 0.34], enabled=False)]),
            obj("icon", components=[sprite(None, SORT_ICON)]),
            obj("frame", components=[sprite("Gates/gate_frame", SORT_FRAME)]),
        ]))
    return obj(str(k), tag="l", components=[{
        "type": "C_Loca",
        "mmh_pointStart": [ref("%s/start_%d" % (root, i)) for i in range(len(level.starts))],
        "mmh_pointEnd": [ref("%s/gate_%d" % (root, g), "C_PointEnd") for g in range(len(level.gates))],
    }], children=children)


def build_levels():
    return obj("Levels", children=[build_level(k, lv) for k, lv in enumerate(LEVELS)])


def build_mob(k, base="Game/Mobs"):
    root = "%s/%d" % (base, k)
    return obj(str(k), tag="m", position=[0, WALK_IN_Y, MOB_Z], components=[
        _box(MOB_PX),
        {"type": "C_Mob",
         "mh_trans": ref(root),
         "mh_boxCollider": ref(root, "BoxCollider"),
         "mh_spRenIcon": ref(root + "/icon", "SpriteRenderer"),
         "mm_animeV": ["Mobs/%d/v_%d" % (k, i) for i in range(4)],
         "mm_animeH": ["Mobs/%d/h_%d" % (k, i) for i in range(4)]},
    ], children=[obj("icon", components=[sprite("Mobs/%d/v_0" % k, SORT_MOB + k)])])


def build_mobs():
    return [build_mob(k) for k in range(MOB_KINDS)]


def _self_check():
    """Every path ends at its gate's centre, so a mob vanishes inside the gate it was sent to."""
    for k, lv in enumerate(LEVELS):
        if not 2 <= len(lv.gates) <= 6 or not 1 <= len(lv.starts) <= 4:
            _fail("level %d has %d gates and %d start points; a level has 2 to 6 gates and 1 to 4 start points"
                  % (k, len(lv.gates), len(lv.starts)))
        for sx in lv.starts:
            assert WAIT_Y < WALK_IN_Y
            for gx, gy in lv.gates:
                x, y = sx, WAIT_Y
                for lg in path_legs(sx, WAIT_Y, gx, gy):
                    if lg["m_forward"] in (UP, DOWN):
                        y = lg["m_point"]
                    else:
                        x = lg["m_point"]
                assert abs(x - gx) < 1e-6 and abs(y - gy) < 1e-6, (k, sx, gx, gy)


_self_check()
