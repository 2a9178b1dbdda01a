#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws every sprite and synthesises every sound of the game into assets/, and the desktop icon into packaging/icons/.

Deterministic: the same inputs (this file, Pillow, numpy, the DejaVu fonts) give byte-identical files, so the
outputs are committed and the tool only runs when the artwork changes:

    /usr/bin/python3 tools/art/make_art.py                        # writes into assets/ and packaging/icons/
    /usr/bin/python3 tools/art/make_art.py --out DIR --icons DIR  # somewhere else

Needs python3-pil, python3-numpy, vorbis-tools and fonts-dejavu-core (Debian). Sprites are drawn at 100 pixels per world
unit; images are supersampled and scaled down for smooth edges.
"""
import argparse
import math
import os
import random
import subprocess
import tempfile
import struct
import wave

import shutil
import sys

try:
    import numpy as np
    from PIL import Image, ImageDraw, ImageFilter, ImageFont
except ImportError as e:
    sys.exit(f"make_art.py: {e.name} is missing: install Debian's python3-pil and python3-numpy")

SS = 4  # supersampling factor
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
RATE = 22050

OUT = "assets"


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def save(img, path):
    full = os.path.join(OUT, path + ".png")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    img.save(full, optimize=True)


def canvas(w, h, fill=(0, 0, 0, 0)):
    img = Image.new("RGBA", (w * SS, h * SS), fill)
    return img, ImageDraw.Draw(img)


def finish(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def rgb(hex_):
    hex_ = hex_.lstrip("#")
    return tuple(int(hex_[i : i + 2], 16) for i in (0, 2, 4))


def shade(c, f):
    """Darker (f < 1) or lighter (f > 1) version of an RGB colour."""
    if f <= 1:
        return tuple(int(v * f) for v in c[:3])
    return tuple(int(v + (255 - v) * (f - 1)) for v in c[:3])


def S(*v):
    return [x * SS for x in v]


def ell(d, cx, cy, rx, ry, fill, outline=None, width=0):
    d.ellipse(S(cx - rx, cy - ry, cx + rx, cy + ry), fill=fill, outline=outline, width=width * SS)


def rrect(d, x0, y0, x1, y1, r, fill, outline=None, width=0):
    d.rounded_rectangle(S(x0, y0, x1, y1), radius=r * SS, fill=fill, outline=outline, width=width * SS)


def poly(d, pts, fill, outline=None, width=0):
    d.polygon([(x * SS, y * SS) for x, y in pts], fill=fill, outline=outline)
    if outline and width:
        d.line([(x * SS, y * SS) for x, y in pts + [pts[0]]], fill=outline, width=width * SS, joint="curve")


def vgradient(w, h, top, bottom):
    """An RGBA image going from colour `top` to `bottom`."""
    t = np.linspace(0, 1, h)[:, None, None]
    a = np.array(top + (255,), dtype=float)
    b = np.array(bottom + (255,), dtype=float)
    arr = (a * (1 - t) + b * t).repeat(w, axis=1)
    return Image.fromarray(arr.astype(np.uint8), "RGBA")


def text_centered(d, cx, cy, s, size, fill, stroke=0, stroke_fill=None, bold=True):
    f = font(size * SS, bold)
    d.text((cx * SS, cy * SS), s, font=f, fill=fill, anchor="mm", stroke_width=stroke * SS, stroke_fill=stroke_fill)


class Rng:
    """Seeded numbers for scattering decoration; random.Random.random() gives the same sequence on every
    Python 3, which keeps the output byte-identical."""

    def __init__(self, seed):
        self.r = random.Random(seed)

    def next(self):
        return self.r.random()

    def uniform(self, a, b):
        return a + (b - a) * self.r.random()


# ---------------------------------------------------------------- mobs

MOB = 100  # sprite size in pixels (one world unit)

# Eight kinds; each has a body colour and a drawing of its own.
KINDS = [
    ("slime", "#5cc85a"),
    ("chick", "#f5c936"),
    ("robot", "#7f9fc4"),
    ("ghost", "#d9d2f2"),
    ("cat", "#f08c3a"),
    ("shroom", "#e0453e"),
    ("bat", "#8e5ec8"),
    ("penguin", "#3b4a63"),
]
OUTLINE = (34, 30, 46, 255)


def eyes(d, cx, cy, gap, r, look=0.0, pupil=(30, 26, 40, 255)):
    for sx in (-1, 1):
        ex = cx + sx * gap
        ell(d, ex, cy, r, r * 1.15, (255, 255, 255, 255), OUTLINE, 2)
        ell(d, ex + look * r * 0.35, cy + r * 0.15, r * 0.55, r * 0.6, pupil)
        ell(d, ex + look * r * 0.35 - r * 0.2, cy - r * 0.2, r * 0.18, r * 0.18, (255, 255, 255, 255))


def side_eye(d, cx, cy, r):
    ell(d, cx, cy, r, r * 1.15, (255, 255, 255, 255), OUTLINE, 2)
    ell(d, cx - r * 0.35, cy + r * 0.1, r * 0.55, r * 0.6, (30, 26, 40, 255))
    ell(d, cx - r * 0.5, cy - r * 0.25, r * 0.18, r * 0.18, (255, 255, 255, 255))


def feet_front(d, phase, color, y=88, gap=16, w=11, h=7):
    lift_l = max(0.0, math.sin(phase)) * 7
    lift_r = max(0.0, -math.sin(phase)) * 7
    for sx, lift in ((-1, lift_l), (1, lift_r)):
        ell(d, 50 + sx * gap, y - lift, w, h, color, OUTLINE, 2)


def feet_side(d, phase, color, y=88, w=11, h=7):
    swing = math.sin(phase) * 11
    for k, sgn in ((0, 1), (1, -1)):
        lift = max(0.0, math.cos(phase) * sgn) * 5
        c = color if k == 0 else shade(color, 0.8) + (255,)
        ell(d, 50 + sgn * swing, y - lift, w, h, c, OUTLINE, 2)


def bob(phase):
    return abs(math.sin(phase)) * -3


def draw_mob(kind, view, phase, size=MOB):
    """One frame of a mob: view 'v' (front, walking up or down) or 'h' (side, facing left)."""
    name, hexc = KINDS[kind]
    c = rgb(hexc) + (255,)
    dark = shade(c, 0.7) + (255,)
    light = shade(c, 1.35) + (255,)
    img, d = canvas(MOB, MOB)
    b = bob(phase)
    side = view == "h"
    # soft shadow
    ell(d, 50, 92, 30, 6, (0, 0, 0, 60))

    if name == "slime":
        squash = math.sin(phase * 2) * 3
        if side:
            top = 26 + b + squash
            pts = [(16 + 70 * (a / 20), 88 - (88 - top) * math.sin(a / 20 * math.pi) ** 0.6 * (1 - 0.25 * a / 20)) for a in range(21)]
            poly(d, pts, c, OUTLINE, 3)
            ell(d, 40, 40 + b + squash, 8, 5, light)
            side_eye(d, 36, 56 + b, 8)
        else:
            top = 22 + b + squash
            pts = [(14 + 36 - 36 * math.cos(a / 20 * math.pi), top + (62 - top + 22) * (1 - math.sin(a / 20 * math.pi)) * 0.9) for a in range(21)]
            pts = [(14, 88)] + pts + [(86, 88)]
            poly(d, pts, c, OUTLINE, 3)
            ell(d, 36, 38 + b + squash, 9, 5, light)
            eyes(d, 50, 58 + b, 13, 8)
            d.arc(S(42, 64 + b, 58, 76 + b), 20, 160, fill=OUTLINE, width=2 * SS)
    elif name == "chick":
        leg = (240, 140, 40, 255)
        if side:
            feet_side(d, phase, leg)
            ell(d, 52, 56 + b, 30, 30, c, OUTLINE, 3)
            ell(d, 62, 60 + b, 14, 10, dark, OUTLINE, 2)  # wing
            poly(d, [(24, 52 + b), (10, 57 + b), (24, 62 + b)], leg, OUTLINE, 2)
            side_eye(d, 36, 48 + b, 7)
            poly(d, [(50, 26 + b), (56, 16 + b), (60, 27 + b)], c, OUTLINE, 2)
        else:
            feet_front(d, phase, leg)
            ell(d, 50, 56 + b, 31, 31, c, OUTLINE, 3)
            ell(d, 22, 60 + b, 8, 13, dark, OUTLINE, 2)
            ell(d, 78, 60 + b, 8, 13, dark, OUTLINE, 2)
            eyes(d, 50, 48 + b, 11, 7)
            poly(d, [(43, 60 + b), (57, 60 + b), (50, 70 + b)], leg, OUTLINE, 2)
            poly(d, [(45, 26 + b), (50, 15 + b), (55, 26 + b)], c, OUTLINE, 2)
    elif name == "robot":
        metal = (90, 100, 120, 255)
        if side:
            feet_side(d, phase, metal, w=12, h=6)
            rrect(d, 26, 26 + b, 76, 82 + b, 8, c, OUTLINE, 3)
            rrect(d, 20, 38 + b, 44, 58 + b, 5, (40, 50, 70, 255), OUTLINE, 2)
            ell(d, 30, 48 + b, 5, 5, (120, 240, 255, 255))
            rrect(d, 52, 50 + b, 70, 74 + b, 4, dark, OUTLINE, 2)  # arm
        else:
            feet_front(d, phase, metal, gap=18, w=12, h=6)
            rrect(d, 20, 26 + b, 80, 82 + b, 8, c, OUTLINE, 3)
            rrect(d, 28, 34 + b, 72, 56 + b, 5, (40, 50, 70, 255), OUTLINE, 2)
            ell(d, 40, 45 + b, 5, 5, (120, 240, 255, 255))
            ell(d, 60, 45 + b, 5, 5, (120, 240, 255, 255))
            for i in range(3):
                d.rectangle(S(38 + i * 9, 64 + b, 43 + i * 9, 72 + b), fill=dark)
        blink = (255, 90, 90, 255) if math.sin(phase) > 0 else (255, 200, 90, 255)
        d.line(S(50, 26 + b, 50, 14 + b), fill=OUTLINE, width=3 * SS)
        ell(d, 50, 12 + b, 5, 5, blink, OUTLINE, 2)
    elif name == "ghost":
        wave_ = phase
        pts = []
        top = 20 + b
        if side:
            pts = [(22, 84)]
            for i in range(5):
                x = 22 + i * 15
                pts += [(x + 7, 76 + 5 * math.sin(wave_ + i)), (x + 15, 86 + 3 * math.sin(wave_ + i + 1))]
            pts += [(84, 50), (78, 30 + b), (60, top), (40, top + 2), (26, 34 + b), (20, 54)]
            poly(d, pts, (*c[:3], 235), OUTLINE, 3)
            side_eye(d, 34, 46 + b, 7)
            ell(d, 32, 64 + b, 4, 5, OUTLINE)
        else:
            pts = [(18, 86)]
            for i in range(4):
                x = 18 + i * 16
                pts += [(x + 8, 76 + 5 * math.sin(wave_ + i)), (x + 16, 86 + 3 * math.sin(wave_ + i + 1))]
            pts += [(82, 50), (74, 28 + b), (50, top), (26, 28 + b), (18, 50)]
            poly(d, pts, (*c[:3], 235), OUTLINE, 3)
            eyes(d, 50, 46 + b, 12, 7, pupil=(60, 40, 110, 255))
            ell(d, 50, 64 + b, 5, 6, OUTLINE)
            ell(d, 28, 56 + b, 5, 3, (255, 150, 190, 200))
            ell(d, 72, 56 + b, 5, 3, (255, 150, 190, 200))
    elif name == "cat":
        if side:
            feet_side(d, phase, dark)
            sw = math.sin(phase) * 8
            d.line(S(78, 66 + b, 92, 44 + b + sw), fill=OUTLINE, width=9 * SS)
            d.line(S(78, 66 + b, 92, 44 + b + sw), fill=c, width=5 * SS)
            ell(d, 58, 66 + b, 24, 18, c, OUTLINE, 3)
            ell(d, 38, 46 + b, 20, 19, c, OUTLINE, 3)
            poly(d, [(24, 36 + b), (26, 16 + b), (38, 28 + b)], c, OUTLINE, 2)
            poly(d, [(40, 28 + b), (50, 16 + b), (54, 34 + b)], c, OUTLINE, 2)
            side_eye(d, 30, 44 + b, 6)
            ell(d, 19, 52 + b, 3, 3, (230, 100, 120, 255))
        else:
            feet_front(d, phase, dark)
            ell(d, 50, 68 + b, 26, 18, c, OUTLINE, 3)
            ell(d, 50, 44 + b, 27, 23, c, OUTLINE, 3)
            poly(d, [(26, 34 + b), (28, 12 + b), (44, 24 + b)], c, OUTLINE, 2)
            poly(d, [(74, 34 + b), (72, 12 + b), (56, 24 + b)], c, OUTLINE, 2)
            poly(d, [(31, 28 + b), (32, 18 + b), (40, 25 + b)], (255, 180, 190, 255))
            poly(d, [(69, 28 + b), (68, 18 + b), (60, 25 + b)], (255, 180, 190, 255))
            eyes(d, 50, 42 + b, 11, 7, pupil=(40, 120, 40, 255))
            ell(d, 50, 54 + b, 3, 2, (230, 100, 120, 255))
            for sx in (-1, 1):
                d.line(S(50 + sx * 8, 56 + b, 50 + sx * 24, 53 + b), fill=OUTLINE, width=1 * SS)
                d.line(S(50 + sx * 8, 58 + b, 50 + sx * 24, 60 + b), fill=OUTLINE, width=1 * SS)
            d.line(S(36, 64 + b, 44, 62 + b), fill=dark, width=3 * SS)
            d.line(S(64, 64 + b, 56, 62 + b), fill=dark, width=3 * SS)
    elif name == "shroom":
        stem = (245, 232, 205, 255)
        if side:
            feet_side(d, phase, (150, 110, 80, 255))
            rrect(d, 32, 46 + b, 68, 86 + b, 10, stem, OUTLINE, 3)
            d.chord(S(14, 14 + b, 86, 74 + b), 180, 360, fill=c, outline=OUTLINE, width=3 * SS)
            d.line(S(14, 44 + b, 86, 44 + b), fill=OUTLINE, width=3 * SS)
            for x, y, r in ((30, 30, 6), (52, 22, 5), (70, 34, 6)):
                ell(d, x, y + b, r, r * 0.8, (255, 250, 240, 255))
            side_eye(d, 40, 60 + b, 6)
        else:
            feet_front(d, phase, (150, 110, 80, 255))
            rrect(d, 30, 46 + b, 70, 86 + b, 10, stem, OUTLINE, 3)
            d.chord(S(10, 12 + b, 90, 76 + b), 180, 360, fill=c, outline=OUTLINE, width=3 * SS)
            d.line(S(10, 44 + b, 90, 44 + b), fill=OUTLINE, width=3 * SS)
            for x, y, r in ((28, 32, 6), (50, 20, 7), (72, 32, 6)):
                ell(d, x, y + b, r, r * 0.8, (255, 250, 240, 255))
            eyes(d, 50, 60 + b, 9, 6)
            d.arc(S(44, 68 + b, 56, 78 + b), 20, 160, fill=OUTLINE, width=2 * SS)
    elif name == "bat":
        flap = math.sin(phase * 2) * 12
        wing = shade(c, 0.75) + (255,)
        if side:
            feet_side(d, phase, dark, w=7, h=5)
            poly(d, [(56, 50 + b), (90, 30 + b - flap), (84, 52 + b), (92, 62 + b), (60, 66 + b)], wing, OUTLINE, 2)
            ell(d, 48, 56 + b, 24, 24, c, OUTLINE, 3)
            poly(d, [(36, 38 + b), (34, 18 + b), (48, 34 + b)], c, OUTLINE, 2)
            side_eye(d, 36, 52 + b, 7)
            poly(d, [(30, 66 + b), (33, 72 + b), (36, 66 + b)], (255, 255, 255, 255))
        else:
            feet_front(d, phase, dark, w=7, h=5, gap=12)
            for sx in (-1, 1):
                poly(
                    d,
                    [(50 + sx * 14, 46 + b), (50 + sx * 46, 30 + b - flap), (50 + sx * 40, 52 + b), (50 + sx * 48, 64 + b - flap * 0.5), (50 + sx * 16, 66 + b)],
                    wing,
                    OUTLINE,
                    2,
                )
            ell(d, 50, 56 + b, 24, 24, c, OUTLINE, 3)
            poly(d, [(32, 40 + b), (30, 20 + b), (44, 34 + b)], c, OUTLINE, 2)
            poly(d, [(68, 40 + b), (70, 20 + b), (56, 34 + b)], c, OUTLINE, 2)
            eyes(d, 50, 52 + b, 9, 6, pupil=(180, 20, 40, 255))
            poly(d, [(42, 66 + b), (45, 72 + b), (48, 66 + b)], (255, 255, 255, 255))
            poly(d, [(52, 66 + b), (55, 72 + b), (58, 66 + b)], (255, 255, 255, 255))
    elif name == "penguin":
        belly = (245, 245, 250, 255)
        beak = (250, 160, 40, 255)
        if side:
            feet_side(d, phase, beak, w=10, h=5)
            ell(d, 52, 54 + b, 26, 34, c, OUTLINE, 3)
            ell(d, 42, 60 + b, 14, 24, belly)
            ell(d, 62, 60 + b, 8, 18, dark, OUTLINE, 2)
            side_eye(d, 38, 38 + b, 6)
            poly(d, [(28, 44 + b), (14, 48 + b), (28, 52 + b)], beak, OUTLINE, 2)
        else:
            feet_front(d, phase, beak, w=10, h=5)
            ell(d, 50, 54 + b, 28, 34, c, OUTLINE, 3)
            ell(d, 50, 62 + b, 18, 24, belly)
            ell(d, 22, 58 + b, 7, 16, dark, OUTLINE, 2)
            ell(d, 78, 58 + b, 7, 16, dark, OUTLINE, 2)
            eyes(d, 50, 38 + b, 10, 6)
            poly(d, [(44, 46 + b), (56, 46 + b), (50, 54 + b)], beak, OUTLINE, 2)
    return finish(img, size, size)


def draw_highlight(kind):
    """The glow drawn over a gate while it pulses: a halo in the kind's colour reaching past the gate's frame,
    so that it reads even at the low alpha of the pulse."""
    c = rgb(KINDS[kind][1])
    w = 190
    img, d = canvas(w, w)
    light = shade(c, 1.25)
    # A ring: strongest around the frame, thin over the middle so the icon still shows through.
    yy, xx = np.mgrid[0:w, 0:w]
    r = np.hypot(xx - w / 2 + 0.5, yy - w / 2 + 0.5)
    alpha = np.clip(np.exp(-((r - 80) / 12) ** 2) * 255 + np.where(r < 80, 50, 0), 0, 255)
    glow = np.zeros((w, w, 4), dtype=np.uint8)
    glow[..., :3] = light
    glow[..., 3] = alpha.astype(np.uint8)
    img = Image.fromarray(glow, "RGBA").resize((w * SS, w * SS), Image.BILINEAR)
    d = ImageDraw.Draw(img)
    ell(d, 95, 95, 84, 84, None, (255, 255, 255, 255), 6)
    ell(d, 95, 95, 76, 76, None, shade(c, 0.9) + (255,), 5)
    return finish(img, w, w).filter(ImageFilter.GaussianBlur(1.5))


def make_mobs():
    for k in range(len(KINDS)):
        for i in range(4):
            phase = i * math.pi / 2
            save(draw_mob(k, "v", phase), f"Mobs/{k}/v_{i}")
            save(draw_mob(k, "h", phase), f"Mobs/{k}/h_{i}")
        save(draw_highlight(k), f"Mobs/{k}/v_s")


# ---------------------------------------------------------------- gates

def make_gate():
    """A stone portal with a dark opening; the mob icon is drawn over its centre."""
    w, h = 150, 150
    img, d = canvas(w, h)
    ell(d, 75, 136, 62, 11, (0, 0, 0, 70))
    stone = (160, 150, 140, 255)
    rrect(d, 10, 10, 140, 138, 34, shade(stone, 0.8) + (255,), OUTLINE, 4)
    rrect(d, 16, 16, 134, 132, 30, stone, None)
    rrect(d, 26, 26, 124, 122, 24, (40, 36, 60, 255), OUTLINE, 3)
    rrect(d, 30, 30, 120, 118, 22, (62, 56, 92, 255))
    # mortar marks on the frame
    for a in range(0, 360, 30):
        ra = math.radians(a)
        x0, y0 = 75 + math.cos(ra) * 52, 74 + math.sin(ra) * 52
        x1, y1 = 75 + math.cos(ra) * 60, 74 + math.sin(ra) * 60
        d.line(S(x0, y0, x1, y1), fill=shade(stone, 0.65) + (255,), width=2 * SS)
    ell(d, 75, 74, 40, 40, (84, 76, 124, 255))
    save(finish(img, w, h), "Gates/gate")
    make_gate_frame(w, h, stone)


def make_gate_frame(w, h, stone):
    """The gate's stone frame alone, drawn over the mobs: a mob walking into the gate passes behind it and ends
    inside the opening instead of on top of the whole gate."""
    img, d = canvas(w, h)
    rrect(d, 10, 10, 140, 138, 34, shade(stone, 0.8) + (255,), OUTLINE, 4)
    rrect(d, 16, 16, 134, 132, 30, stone, None)
    for a in range(0, 360, 30):
        ra = math.radians(a)
        x0, y0 = 75 + math.cos(ra) * 52, 74 + math.sin(ra) * 52
        x1, y1 = 75 + math.cos(ra) * 60, 74 + math.sin(ra) * 60
        d.line(S(x0, y0, x1, y1), fill=shade(stone, 0.65) + (255,), width=2 * SS)
    # The opening, cut out, with the frame's inner edge left on.
    hole = Image.new("L", img.size, 255)
    ImageDraw.Draw(hole).rounded_rectangle(S(29, 29, 121, 119), radius=21 * SS, fill=0)
    img.putalpha(Image.fromarray(np.minimum(np.array(img.getchannel("A")), np.array(hole))))
    d = ImageDraw.Draw(img)
    rrect(d, 26, 26, 124, 122, 24, None, OUTLINE, 3)
    save(finish(img, w, h), "Gates/gate_frame")


# ---------------------------------------------------------------- backdrops

# At 100 px per unit the camera always shows the 720x1280 design canvas: taller phones (up to 9:21, 720x1680)
# see more above and below it, wider tablets (up to 3:4, 960x1280) more at the sides.
BACK_W, BACK_H = 1000, 1700
VIEW_TOP = (BACK_H - 1280) // 2  # the design canvas's top edge in a backdrop
STRIP = VIEW_TOP + 112  # lower edge of the strip along the top of a level (reaches up past the canvas)

LEVELS = [
    # name, sky top, ground, accent, decoration
    ("Meadow", "#7ec8e3", "#79c25a", "#5aa640", "flowers"),
    ("Dunes", "#f6c177", "#e8b866", "#c99545", "stones"),
    ("Glacier", "#b9d9f0", "#e4f1fa", "#a9cbe6", "snow"),
    ("Forest", "#5f8f6a", "#4d7d45", "#3a6434", "trees"),
    ("Volcano", "#57354a", "#6d4a3e", "#4a2f2a", "embers"),
    ("Night", "#1d2546", "#34406e", "#27315a", "stars"),
]


def scatter(rng, n, x0=0, x1=BACK_W, y0=STRIP + 8, y1=BACK_H):
    return [(rng.uniform(x0, x1), rng.uniform(y0, y1)) for _ in range(n)]


def edge_points(rng, n, y0=STRIP + 28, y1=BACK_H - 40):
    """Points near the left and right edges of the 9:16 view and beyond (the wider 3:4 view shows more)."""
    pts = []
    for i in range(n):
        side = -1 if i % 2 == 0 else 1
        off = rng.uniform(0, 200)  # from the 9:16 edge (x = 140 / 860) outwards
        x = 140 + 60 - off if side < 0 else 860 - 60 + off
        pts.append((x, rng.uniform(y0, y1)))
    return pts


def blob(d, x, y, r, fill, squash=0.6):
    d.ellipse((x - r, y - r * squash, x + r, y + r * squash), fill=fill)


def deco_meadow(d, rng, a):
    for x, y in scatter(rng, 260):
        c = shade(a, rng.uniform(0.75, 0.95)) + (255,)
        for j in (-1, 0, 1):
            d.line((x + j * 3, y, x + j * 5, y - 9 - abs(j) * -2), fill=c, width=2)
    for x, y in scatter(rng, 110):
        col = [(255, 240, 90), (255, 130, 170), (250, 250, 250), (170, 150, 255)][int(rng.uniform(0, 4))]
        for j in range(5):
            an = j * 2 * math.pi / 5
            px, py = x + math.cos(an) * 6, y + math.sin(an) * 6
            d.ellipse((px - 4, py - 4, px + 4, py + 4), fill=col + (255,))
        d.ellipse((x - 3, y - 3, x + 3, y + 3), fill=(250, 190, 40, 255))
    for x, y in edge_points(rng, 14):
        for j in range(4):
            blob(d, x + rng.uniform(-26, 26), y + rng.uniform(-14, 14), rng.uniform(26, 40), shade(a, rng.uniform(0.7, 0.9)) + (255,), 0.8)
        blob(d, x - 8, y - 10, 12, shade(a, 1.2) + (255,), 0.7)


def deco_dunes(d, rng, a):
    for i in range((BACK_H - STRIP) // 31):
        y = STRIP + 28 + i * 31
        pts = [(x, y + 8 * math.sin(x / 90 + i * 0.7)) for x in range(0, BACK_W + 20, 20)]
        d.line(pts, fill=shade(a, 1.1) + (140,), width=3)
    for x, y in scatter(rng, 60):
        blob(d, x, y, rng.uniform(5, 14), shade(a, rng.uniform(0.65, 0.85)) + (255,))
    for x, y in edge_points(rng, 10):
        g = (90, 150, 80, 255)
        d.rounded_rectangle((x - 10, y - 50, x + 10, y + 20), radius=10, fill=g, outline=(50, 90, 50, 255), width=3)
        d.rounded_rectangle((x - 34, y - 28, x - 18, y + 2), radius=8, fill=g, outline=(50, 90, 50, 255), width=3)
        d.rounded_rectangle((x + 18, y - 38, x + 34, y - 6), radius=8, fill=g, outline=(50, 90, 50, 255), width=3)
        d.line((x - 18, y - 4, x - 10, y - 4), fill=g, width=8)
        d.line((x + 10, y - 12, x + 18, y - 12), fill=g, width=8)


def deco_glacier(d, rng, a):
    for x, y in scatter(rng, 26):
        pts = [(x, y)]
        for _ in range(4):
            x, y = x + rng.uniform(-40, 40), y + rng.uniform(10, 40)
            pts.append((x, y))
        d.line(pts, fill=(150, 190, 225, 255), width=2)
    for x, y in scatter(rng, 90):
        blob(d, x, y, rng.uniform(8, 24), (255, 255, 255, 160), 0.45)
    for x, y in edge_points(rng, 12):
        h = rng.uniform(40, 80)
        d.polygon([(x - 30, y + 20), (x - 6, y - h), (x + 30, y + 20)], fill=(210, 232, 248, 255), outline=(130, 170, 210, 255))
        d.polygon([(x - 6, y - h), (x + 4, y - h * 0.4), (x + 30, y + 20), (x + 10, y + 20)], fill=(170, 205, 235, 255))


def deco_forest(d, rng, a):
    for x, y in scatter(rng, 200):
        blob(d, x, y, rng.uniform(4, 10), shade(a, rng.uniform(0.8, 1.1)) + (255,), 0.5)
    for x, y in scatter(rng, 30):
        d.ellipse((x - 5, y - 3, x + 5, y + 3), fill=(200, 70, 60, 255))
        d.ellipse((x - 2, y - 2, x, y), fill=(255, 230, 230, 255))
    for x, y in edge_points(rng, 16):
        r = rng.uniform(44, 66)
        d.ellipse((x - r + 10, y - r + 14, x + r + 10, y + r + 14), fill=(0, 0, 0, 60))
        d.ellipse((x - r, y - r, x + r, y + r), fill=shade(a, 0.75) + (255,), outline=shade(a, 0.5) + (255,), width=3)
        d.ellipse((x - r * 0.6, y - r * 0.7, x + r * 0.3, y + r * 0.1), fill=shade(a, 1.0) + (255,))


def deco_volcano(d, rng, a):
    for x, y in scatter(rng, 14):
        pts = [(x, y)]
        for _ in range(5):
            x, y = x + rng.uniform(-50, 50), y + rng.uniform(15, 45)
            pts.append((x, y))
        d.line(pts, fill=(120, 40, 20, 255), width=9)
        d.line(pts, fill=(255, 120, 30, 255), width=4)
    for x, y in scatter(rng, 70):
        blob(d, x, y, rng.uniform(6, 18), shade(a, rng.uniform(0.6, 0.9)) + (255,))
    for x, y in scatter(rng, 60):
        r = rng.uniform(2, 5)
        d.ellipse((x - r, y - r, x + r, y + r), fill=(255, int(rng.uniform(120, 200)), 60, 220))
    for x, y in edge_points(rng, 10):
        r = rng.uniform(30, 48)
        d.polygon([(x - r, y + r * 0.5), (x - r * 0.5, y - r * 0.6), (x + r * 0.3, y - r * 0.7), (x + r, y + r * 0.4)], fill=(60, 40, 40, 255), outline=(30, 20, 20, 255))


def deco_night(d, rng, a):
    for x, y in scatter(rng, 220):
        blob(d, x, y, rng.uniform(3, 9), shade(a, rng.uniform(0.8, 1.2)) + (255,), 0.5)
    for x, y in scatter(rng, 50):
        r = rng.uniform(3, 6)
        d.ellipse((x - r * 2, y - r * 2, x + r * 2, y + r * 2), fill=(200, 255, 150, 40))
        d.ellipse((x - 2, y - 2, x + 2, y + 2), fill=(230, 255, 170, 255))
    for x, y in edge_points(rng, 12):
        for j in range(3):
            mx, my = x + j * 16 - 16, y + rng.uniform(-10, 10)
            d.ellipse((mx - 20, my - 26, mx + 20, my + 14), fill=(120, 240, 230, 40))
            d.rectangle((mx - 3, my - 4, mx + 3, my + 10), fill=(220, 220, 240, 255))
            d.chord((mx - 12, my - 14, mx + 12, my + 6), 180, 360, fill=(90, 220, 210, 255))


DECORATIONS = {"flowers": deco_meadow, "stones": deco_dunes, "snow": deco_glacier, "trees": deco_forest,
               "embers": deco_volcano, "stars": deco_night}


def make_back(k):
    name, sky, ground, accent, deco = LEVELS[k]
    g = rgb(ground)
    img = vgradient(BACK_W, BACK_H, shade(g, 1.1), shade(g, 0.9))
    d = ImageDraw.Draw(img, "RGBA")
    rng = Rng(1000 + k)
    a = rgb(accent)
    for x, y in scatter(rng, 160, y0=0):
        r = rng.uniform(30, 80)
        blob(d, x, y, r, shade(g, rng.uniform(0.94, 1.05)) + (255,))
    DECORATIONS[deco](d, rng, a)
    # The strip at the top where the creatures come in.
    top = rgb(sky)
    img.paste(vgradient(BACK_W, STRIP, shade(top, 1.1), shade(top, 0.8)), (0, 0))
    d = ImageDraw.Draw(img, "RGBA")
    if deco == "stars":
        for x, y in scatter(rng, 120, y0=0, y1=STRIP - 12):
            r = rng.uniform(1, 3)
            d.ellipse((x - r, y - r, x + r, y + r), fill=(255, 255, 255, int(rng.uniform(120, 255))))
    for x in range(0, BACK_W, 40):
        d.polygon([(x, STRIP), (x + 20, STRIP + 14), (x + 40, STRIP)], fill=shade(top, 0.8) + (255,))
    d.line((0, STRIP, BACK_W, STRIP), fill=shade(top, 0.6) + (255,), width=4)
    vig = Image.new("L", (BACK_W, BACK_H), 0)
    vd = ImageDraw.Draw(vig)
    for i in range(30):
        inset = i * 8
        vd.rectangle((inset, inset, BACK_W - inset, BACK_H - inset), outline=int(70 - i * 2.3))
    vig = vig.filter(ImageFilter.GaussianBlur(20))
    img = Image.composite(Image.new("RGBA", (BACK_W, BACK_H), (0, 0, 0, 255)), img, vig)
    save(img.convert("RGB"), f"Levels/{k}/back")


# ---------------------------------------------------------------- UI

def make_cover():
    save(Image.new("RGB", (BACK_W, BACK_H), (12, 12, 20)), "UI/cover")


def make_menu_back():
    img = vgradient(BACK_W, BACK_H, (56, 44, 108), (22, 26, 54))
    d = ImageDraw.Draw(img)
    rng = Rng(7)
    for _ in range(160):
        x, y, r = rng.uniform(0, BACK_W), rng.uniform(0, BACK_H), rng.uniform(1, 3.5)
        d.ellipse((x - r, y - r, x + r, y + r), fill=(255, 255, 255, int(rng.uniform(60, 200))))
    # silhouettes of gates along the bottom, reaching down past the canvas for taller phones
    top = VIEW_TOP + 1160
    for i in range(7):
        x = 60 + i * 150
        d.rounded_rectangle((x - 50, top, x + 50, top + 110), radius=30, fill=(30, 30, 64, 255))
        d.rounded_rectangle((x - 34, top + 16, x + 34, top + 110), radius=22, fill=(70, 58, 130, 255))
        d.rounded_rectangle((x - 26, top + 26, x + 26, top + 110), radius=18, fill=(96, 80, 160, 255))
    # a mob in every gate's opening, so the row reads as gates the mobs come home to, not empty slots
    for i in range(7):
        mob = draw_mob(i % len(KINDS), "v", i * math.pi / 3).resize((64, 64), Image.LANCZOS)
        img.paste(mob, (60 + i * 150 - 32, top + 40), mob)
    d = ImageDraw.Draw(img)
    d.rectangle((0, top + 110, BACK_W, BACK_H), fill=(26, 26, 56, 255))
    d.line((0, top + 110, BACK_W, top + 110), fill=(44, 40, 90, 255), width=4)
    # Between the level buttons and the bottom row: every kind walking in line to a gate, as in the game,
    # the whole line inside the narrowest view (x = 140 ... 860).
    y = VIEW_TOP + 930
    d.ellipse((250, y + 28, 870, y + 62), fill=(40, 34, 84, 255))
    gate = Image.open(os.path.join(OUT, "Gates/gate.png"))
    img.paste(gate, (222 - 75, y - 75), gate)
    # the gate shows the icon of the kind at the head of the line, as a gate does in a round
    icon = draw_mob(0, "v", 0).resize((76, 76), Image.LANCZOS)
    img.paste(icon, (222 - 38, y - 38), icon)
    for k in range(len(KINDS)):
        mob = draw_mob(k, "h", k * math.pi / 2)
        img.paste(mob, (332 + k * 68 - 50, y - 50), mob)
    save(img.convert("RGB"), "UI/menu_back")


def make_title():
    w, h = 640, 240
    img, d = canvas(w, h)
    text_centered(d, 322, 92, "MOB GATES", 88, (0, 0, 0, 90), stroke=10, stroke_fill=(0, 0, 0, 90))
    text_centered(d, 320, 86, "MOB GATES", 88, (255, 214, 80, 255), stroke=8, stroke_fill=(70, 30, 90, 255))
    text_centered(d, 320, 180, "send every creature home", 30, (235, 230, 255, 255), stroke=3, stroke_fill=(40, 20, 70, 255))
    save(finish(img, w, h), "UI/title")


def button(w, h, base, label, sub=None, icon=None, size=None):
    img, d = canvas(w, h)
    b = rgb(base)
    rrect(d, 4, 8, w - 4, h - 2, 26, shade(b, 0.55) + (255,))
    rrect(d, 4, 4, w - 4, h - 8, 26, b + (255,), OUTLINE, 4)
    rrect(d, 12, 10, w - 12, (h - 8) * 0.45, 18, shade(b, 1.25) + (255,))
    rrect(d, 4, 4, w - 4, h - 8, 26, None, OUTLINE, 4)
    tx = w / 2
    if icon is not None:
        icon(d, 44, (h - 8) / 2)
        tx = w / 2 + 24
    fs = size or int(h * 0.36)
    if sub:
        text_centered(d, tx, (h - 8) * 0.38, label, fs, (255, 255, 255, 255), 4, OUTLINE)
        text_centered(d, tx, (h - 8) * 0.74, sub, int(fs * 0.55), (255, 250, 220, 255), 3, OUTLINE)
    else:
        text_centered(d, tx, (h - 8) / 2, label, fs, (255, 255, 255, 255), 4, OUTLINE)
    return finish(img, w, h)


def icon_play(d, cx, cy):
    poly(d, [(cx - 12, cy - 16), (cx + 16, cy), (cx - 12, cy + 16)], (255, 255, 255, 255), OUTLINE, 3)


def icon_star(d, cx, cy):
    pts = []
    for i in range(10):
        r = 20 if i % 2 == 0 else 9
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    poly(d, pts, (255, 220, 70, 255), OUTLINE, 3)


def icon_globe(d, cx, cy):
    ell(d, cx, cy, 18, 18, (120, 200, 255, 255), OUTLINE, 3)
    ell(d, cx, cy, 8, 18, None, OUTLINE, 2)
    d.line(S(cx - 18, cy, cx + 18, cy), fill=OUTLINE, width=2 * SS)


def icon_cross(d, cx, cy):
    for s in (-1, 1):
        d.line(S(cx - 13, cy - 13 * s, cx + 13, cy + 13 * s), fill=OUTLINE, width=10 * SS)
        d.line(S(cx - 13, cy - 13 * s, cx + 13, cy + 13 * s), fill=(255, 255, 255, 255), width=5 * SS)


def icon_home(d, cx, cy):
    poly(d, [(cx - 18, cy - 2), (cx, cy - 18), (cx + 18, cy - 2), (cx + 12, cy - 2), (cx + 12, cy + 16), (cx - 12, cy + 16), (cx - 12, cy - 2)], (255, 255, 255, 255), OUTLINE, 3)


def icon_replay(d, cx, cy):
    d.arc(S(cx - 16, cy - 16, cx + 16, cy + 16), 40, 330, fill=OUTLINE, width=9 * SS)
    d.arc(S(cx - 16, cy - 16, cx + 16, cy + 16), 40, 330, fill=(255, 255, 255, 255), width=4 * SS)
    poly(d, [(cx + 8, cy - 22), (cx + 22, cy - 10), (cx + 6, cy - 6)], (255, 255, 255, 255), OUTLINE, 2)


LEVEL_COLOURS = ["#4caf50", "#e0a030", "#49a6d8", "#3f8f5a", "#d0553a", "#6a5acd"]


def make_buttons():
    for k, (name, *_rest) in enumerate(LEVELS):
        save(button(300, 128, LEVEL_COLOURS[k], f"LEVEL {k + 1}", name.upper(), icon_play, size=40), f"UI/btn_level_{k}")
    save(button(220, 96, "#c0392b", "QUIT", icon=icon_cross, size=32), "UI/btn_quit")
    save(button(220, 96, "#d4a017", "RATE", icon=icon_star, size=32), "UI/btn_rate")
    save(button(220, 96, "#2e86c1", "SITE", icon=icon_globe, size=32), "UI/btn_site")
    save(button(240, 100, "#2e86c1", "MENU", icon=icon_home, size=34), "UI/btn_menu")
    # REPLAY is the longest label: a smaller size keeps it clear of its icon.
    save(button(240, 100, "#27ae60", "REPLAY", icon=icon_replay, size=29), "UI/btn_replay")
    save(button(240, 100, "#27ae60", "RESUME", icon=icon_play, size=29), "UI/btn_resume")
    save(button(240, 100, "#8e6bbf", "SOUND", "ON", icon=icon_speaker_on, size=30), "UI/btn_sound_on")
    save(button(240, 100, "#7f7f8f", "SOUND", "OFF", icon=icon_speaker_off, size=30), "UI/btn_sound_off")
    make_pause_button()


def icon_speaker(d, cx, cy):
    poly(d, [(cx - 16, cy - 7), (cx - 7, cy - 7), (cx + 5, cy - 17), (cx + 5, cy + 17), (cx - 7, cy + 7),
             (cx - 16, cy + 7)], (255, 255, 255, 255), OUTLINE, 3)


def icon_speaker_on(d, cx, cy):
    icon_speaker(d, cx - 4, cy)
    for r in (9, 17):
        d.arc(S(cx + 3 - r, cy - r, cx + 3 + r, cy + r), -50, 50, fill=(255, 255, 255, 255), width=4 * SS)


def icon_speaker_off(d, cx, cy):
    icon_speaker(d, cx - 4, cy)
    for sg in (-1, 1):
        d.line(S(cx + 6, cy - 8 * sg, cx + 20, cy + 8 * sg), fill=OUTLINE, width=8 * SS)
        d.line(S(cx + 6, cy - 8 * sg, cx + 20, cy + 8 * sg), fill=(255, 255, 255, 255), width=4 * SS)


def make_pause_button():
    """The round's pause button, 96x96: a round button with two bars."""
    w = 96
    img, d = canvas(w, w)
    b = rgb("#5b4a9a")
    ell(d, w / 2, w / 2 + 3, 42, 42, shade(b, 0.55) + (255,))
    ell(d, w / 2, w / 2, 42, 42, b + (255,), OUTLINE, 4)
    for x in (w / 2 - 11, w / 2 + 11):
        rrect(d, x - 6, w / 2 - 17, x + 6, w / 2 + 17, 4, (255, 255, 255, 255), OUTLINE, 3)
    save(finish(img, w, w), "UI/btn_pause")


# The pause panel, 460x560: a title band and room for three 240x100 buttons at y = +1.05, -0.25, -1.55 units.
PAUSE_W, PAUSE_H = 460, 560


def make_pause_back():
    img, d = paper_panel(PAUSE_W, PAUSE_H, (140, 110, 200, 255), 96, "PAUSED", 54, 46)
    save(finish(img, PAUSE_W, PAUSE_H), "UI/pause_back")


def make_best_badge():
    """The best result on a level button, 110x52: a star and room for two half-size digits at its right."""
    w, h = 110, 52
    img, d = canvas(w, h)
    rrect(d, 2, 4, w - 2, h - 2, 22, (0, 0, 0, 80))
    rrect(d, 2, 2, w - 2, h - 4, 22, (40, 34, 70, 230), OUTLINE, 3)
    pts = []
    for i in range(10):
        r = 15 if i % 2 == 0 else 7
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((26 + math.cos(a) * r, 25 + math.sin(a) * r))
    poly(d, pts, (255, 220, 70, 255), OUTLINE, 3)
    save(finish(img, w, h), "UI/best_badge")


def make_new_best():
    """The ribbon over the finish panel's title when a round raised a best, 480x96: wide enough to cover it."""
    w, h = 480, 96
    img, d = canvas(w, h)
    red = (214, 60, 70, 255)
    poly(d, [(6, 24), (56, 24), (56, 84), (6, 84), (24, 54)], shade(red, 0.7) + (255,), OUTLINE, 3)
    poly(d, [(w - 6, 24), (w - 56, 24), (w - 56, 84), (w - 6, 84), (w - 24, 54)], shade(red, 0.7) + (255,), OUTLINE, 3)
    rrect(d, 30, 8, w - 30, h - 14, 16, red, OUTLINE, 4)
    text_centered(d, w / 2, (h - 6) / 2, "NEW BEST!", 44, (255, 240, 160, 255), 4, OUTLINE)
    save(finish(img, w, h), "UI/new_best")


def make_hud_last():
    """Over the bar's clock once no more waves come, 210x52: LAST MOBS, then the scene's two digits."""
    w, h = 210, 52
    img, d = canvas(w, h)
    rrect(d, 0, 0, w, h, 24, (120, 60, 40, 240), OUTLINE, 3)
    text_centered(d, 78, h / 2, "LAST MOBS", 22, (255, 240, 200, 255), 3, OUTLINE)
    save(finish(img, w, h), "UI/hud_last")


# The finish panel, 560x660. The scene puts the round's digits on the row y = +1.0, the best result's on
# y = -0.55 (world units from the panel's centre, y up), 0.7 apart, and the menu and replay buttons on y = -2.3.
PANEL_W, PANEL_H = 560, 660
ROW_CUR, ROW_BEST = 1.0, -0.55


def paper_panel(w, h, band, band_line, title, title_y, title_size):
    """A panel of paper with a coloured title band down to `band_line` px; returns the canvas."""
    img, d = canvas(w, h)
    paper = (250, 244, 228, 255)
    rrect(d, 8, 16, w - 8, h - 4, 40, (0, 0, 0, 90))
    rrect(d, 8, 8, w - 8, h - 12, 40, paper)
    rrect(d, 11, 11, w - 11, band_line + 44, 37, band)
    d.rectangle(S(11, band_line, w - 11, band_line + 44), fill=paper)
    d.line(S(11, band_line, w - 11, band_line), fill=OUTLINE, width=6 * SS)
    rrect(d, 8, 8, w - 8, h - 12, 40, None, OUTLINE, 6)
    text_centered(d, w / 2, title_y, title, title_size, (255, 255, 255, 255), 5, OUTLINE)
    return img, d


def make_finish_back():
    img, d = paper_panel(PANEL_W, PANEL_H, (255, 190, 60, 255), 116, "ROUND OVER", 64, 50)
    cx, cy = PANEL_W / 2, PANEL_H / 2
    slot = (234, 224, 200, 255)
    edge = (190, 170, 140, 255)
    label = (120, 90, 60, 255)
    for row, name in ((ROW_CUR, "SCORE"), (ROW_BEST, "BEST")):
        y = cy - row * 100
        text_centered(d, cx, y - 70, name, 28, label)
        rrect(d, cx - 125, y - 52, cx + 125, y + 52, 22, slot, edge, 3)
    icon_star(d, cx - 165, cy - ROW_BEST * 100)
    icon_star(d, cx + 165, cy - ROW_BEST * 100)
    save(finish(img, PANEL_W, PANEL_H), "UI/finish_back")


def make_digits():
    w, h = 64, 92
    for n in range(10):
        img, d = canvas(w, h)
        text_centered(d, w / 2 + 2, h / 2 + 4, str(n), 80, (0, 0, 0, 80), 6, (0, 0, 0, 80))
        text_centered(d, w / 2, h / 2, str(n), 80, (255, 120, 60, 255), 6, OUTLINE)
        save(finish(img, w, h), f"UI/num_{n}")


def make_finger():
    """A pointing hand whose fingertip sits at the image centre (the default pivot), so it points at the mob."""
    w, h = 160, 160
    img, d = canvas(w, h)
    skin = (255, 214, 170, 255)
    sk_d = (220, 170, 130, 255)
    # index finger pointing up-left to the centre
    ox, oy = 80, 80
    rrect(d, ox - 9, oy - 4, ox + 13, oy + 58, 11, skin, OUTLINE, 3)
    # fist
    rrect(d, ox - 4, oy + 36, ox + 62, oy + 80, 18, skin, OUTLINE, 3)
    for i in range(3):
        d.arc(S(ox + 12 + i * 16, oy + 36, ox + 30 + i * 16, oy + 56), 180, 360, fill=sk_d, width=2 * SS)
    rrect(d, ox - 14, oy + 54, ox + 14, oy + 74, 10, skin, OUTLINE, 3)  # thumb
    ell(d, ox + 2, oy + 4, 6, 5, (255, 235, 220, 255))
    # tap rings at the tip
    for r in (14, 24):
        ell(d, ox, oy, r, r, None, (255, 255, 255, 200), 3)
    save(finish(img, w, h), "UI/finger")


# ---------------------------------------------------------------- round feedback

YELLOW = (255, 214, 80, 255)


def make_select_ring():
    """Under the selected mob: a bright ring at its feet."""
    w, h = 130, 130
    img, d = canvas(w, h)
    ell(d, 65, 86, 58, 30, (255, 214, 80, 90))
    ell(d, 65, 86, 58, 30, None, OUTLINE, 7)
    ell(d, 65, 86, 56, 28, None, YELLOW, 4)
    for a in (0, 90, 180, 270):
        ra = math.radians(a + 45)
        x, y = 65 + math.cos(ra) * 58, 86 + math.sin(ra) * 30
        ell(d, x, y, 6, 6, (255, 255, 255, 255), OUTLINE, 2)
    save(finish(img, w, h), "UI/sel_ring")


def make_gate_wrong():
    """Flashed over a gate that does not take the mob: a red rim and a cross in the corner."""
    w, h = 170, 170
    img, d = canvas(w, h)
    red = (230, 60, 50, 255)
    rrect(d, 6, 6, 164, 164, 40, None, OUTLINE, 12)
    rrect(d, 8, 8, 162, 162, 38, None, red, 7)
    cx, cy = 140, 30
    ell(d, cx, cy, 22, 22, red, OUTLINE, 4)
    for sg in (-1, 1):
        d.line(S(cx - 9, cy - 9 * sg, cx + 9, cy + 9 * sg), fill=(255, 255, 255, 255), width=5 * SS)
    save(finish(img, w, h), "UI/gate_wrong")


def make_arrive():
    """The burst where a mob reaches its gate: a soft glow and sparkles around it."""
    w = 200
    yy, xx = np.mgrid[0:w, 0:w]
    r = np.hypot(xx - w / 2 + 0.5, yy - w / 2 + 0.5)
    glow = np.zeros((w, w, 4), dtype=np.uint8)
    glow[..., :3] = (255, 240, 170)
    glow[..., 3] = np.clip(np.exp(-((r - 60) / 18) ** 2) * 200, 0, 255).astype(np.uint8)
    img = Image.fromarray(glow, "RGBA").resize((w * SS, w * SS), Image.BILINEAR)
    d = ImageDraw.Draw(img)
    for i in range(8):
        a = i * math.pi / 4
        x, y = 100 + math.cos(a) * 78, 100 + math.sin(a) * 78
        pts = []
        for j in range(8):
            rr = 13 if j % 2 == 0 else 5
            aj = -math.pi / 2 + j * math.pi / 4
            pts.append((x + math.cos(aj) * rr, y + math.sin(aj) * rr))
        poly(d, pts, YELLOW if i % 2 == 0 else (255, 255, 255, 255), OUTLINE, 2)
    save(finish(img, w, w), "UI/arrive")


# The slim bar along the top of a round, 440x64: a clock and the seconds until the last wave at the left, a mob
# and the count sent at the right. The scene puts two digits after the clock (x = -1.35, -1.05 units from the
# bar's centre) and three after the mob (x = 0.74, 1.04, 1.34), at half size.
HUD_W, HUD_H = 440, 64


def make_hud_bar():
    img, d = canvas(HUD_W, HUD_H)
    rrect(d, 2, 4, HUD_W - 2, HUD_H - 2, 28, (0, 0, 0, 70))
    rrect(d, 2, 2, HUD_W - 2, HUD_H - 6, 28, (40, 34, 70, 215), OUTLINE, 4)
    d.line(S(HUD_W / 2 - 20, 14, HUD_W / 2 - 20, HUD_H - 18), fill=(255, 255, 255, 70), width=3 * SS)
    # clock
    cx, cy = 34, 29
    ell(d, cx, cy, 19, 19, (255, 250, 235, 255), OUTLINE, 4)
    d.line(S(cx, cy, cx, cy - 11), fill=OUTLINE, width=4 * SS)
    d.line(S(cx, cy, cx + 8, cy + 4), fill=OUTLINE, width=4 * SS)
    img = finish(img, HUD_W, HUD_H)
    mob = draw_mob(0, "v", 0).resize((54, 54), Image.LANCZOS)
    img.paste(mob, (HUD_W // 2 + 2, 2), mob)
    save(img, "UI/hud_bar")


def make_feedback():
    make_select_ring()
    make_gate_wrong()
    make_arrive()
    make_hud_bar()


# ---------------------------------------------------------------- audio

def write_wav(samples, path):
    full = os.path.join(OUT, path + ".wav")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    s = np.clip(samples, -1, 1)
    data = (s * 32000).astype("<i2").tobytes()
    with wave.open(full, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def t_of(dur):
    return np.arange(int(dur * RATE)) / RATE


def env(t, attack, decay):
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-t / decay)


def tone(freq, dur, kind="sine", attack=0.005, decay=0.15, vibrato=0.0):
    t = t_of(dur)
    f = freq * (1 + vibrato * np.sin(2 * np.pi * 6 * t))
    ph = 2 * np.pi * np.cumsum(f) / RATE
    if kind == "sine":
        w = np.sin(ph)
    elif kind == "tri":
        w = 2 / np.pi * np.arcsin(np.sin(ph))
    elif kind == "square":
        w = np.tanh(4 * np.sin(ph)) * 0.6
    elif kind == "bell":
        w = np.sin(ph) + 0.4 * np.sin(2.76 * ph) * np.exp(-t * 8) + 0.2 * np.sin(5.4 * ph) * np.exp(-t * 14)
    else:
        raise ValueError(kind)
    return w * env(t, attack, decay)


def sweep(f0, f1, dur, decay, kind="sine"):
    t = t_of(dur)
    f = f0 * (f1 / f0) ** (t / dur)
    ph = 2 * np.pi * np.cumsum(f) / RATE
    w = np.sin(ph) if kind == "sine" else np.tanh(3 * np.sin(ph)) * 0.7
    return w * env(t, 0.003, decay)


def mix(parts, dur):
    out = np.zeros(int(dur * RATE))
    for start, sig, gain in parts:
        i = int(start * RATE)
        n = min(len(sig), len(out) - i)
        out[i : i + n] += sig[:n] * gain
    return out


def fade_out(sig, ms=12):
    n = int(ms / 1000 * RATE)
    sig = sig.copy()
    sig[-n:] *= np.linspace(1, 0, n)
    return sig


def note(n):
    """Frequency of a MIDI note number."""
    return 440.0 * 2 ** ((n - 69) / 12)


def make_clips():
    write_wav(fade_out(mix([(0, tone(1320, 0.09, "tri", decay=0.03), 0.7), (0, tone(660, 0.09, decay=0.04), 0.4)], 0.09)), "Audio/0_but")
    notes = [72, 76, 79, 84]
    write_wav(fade_out(mix([(i * 0.07, tone(note(n), 0.3, "tri", decay=0.12), 0.5) for i, n in enumerate(notes)], 0.5)), "Audio/1_goGame")
    write_wav(fade_out(mix([(0, sweep(500, 1100, 0.12, 0.05), 0.7)], 0.12)), "Audio/2_sel")
    write_wav(fade_out(mix([(0, sweep(300, 140, 0.3, 0.12, "square"), 0.5), (0.05, sweep(280, 120, 0.25, 0.1, "square"), 0.3)], 0.32)), "Audio/3_miss")
    write_wav(fade_out(mix([(0, tone(note(84), 0.5, "bell", decay=0.18), 0.4), (0.08, tone(note(91), 0.5, "bell", decay=0.18), 0.3)], 0.6)), "Audio/4_mobFin")
    fan = [(0, 67), (0.12, 72), (0.24, 76), (0.36, 79), (0.52, 84)]
    write_wav(
        fade_out(mix([(s, tone(note(n), 0.6, "square", decay=0.2), 0.3) for s, n in fan] + [(0.52, tone(note(76), 0.6, "tri", decay=0.3), 0.3)], 1.1)),
        "Audio/5_finShow",
    )
    # a new best: a quick rising sparkle of bells over the panel's fanfare
    sparkle = [(i * 0.06, tone(note(n), 0.4, "bell", decay=0.14), 0.35) for i, n in enumerate([84, 88, 91, 96, 100])]
    write_wav(fade_out(mix(sparkle + [(0.3, tone(note(96), 0.6, "tri", decay=0.25), 0.25)], 0.9)), "Audio/new_best")
    # one little signature per mob kind: a rising pair in a key of its own, each with its own timbre
    timbres = ["sine", "tri", "square", "bell", "tri", "sine", "square", "bell"]
    roots = [72, 74, 76, 77, 79, 81, 83, 84]
    for k in range(8):
        r = roots[k]
        parts = [(0, tone(note(r), 0.25, timbres[k], decay=0.08), 0.45), (0.09, tone(note(r + 7), 0.3, timbres[k], decay=0.1), 0.45)]
        parts.append((0.18, tone(note(r + 12), 0.3, "bell", decay=0.1), 0.2))
        write_wav(fade_out(mix(parts, 0.5)), f"Audio/a_{k}")


def make_music():
    """A calm 16-bar loop at 112 bpm: bass, chord pads, an arpeggio, a lead and soft percussion. Sounds that
    run past the end wrap round to the start, so the loop is seamless."""
    bpm = 112
    beat = 60 / bpm
    bars = 16
    total = bars * 4 * beat
    n = int(round(total * RATE))
    out = np.zeros(n)

    def add(start, sig, gain):
        i = int(round(start * RATE)) % n
        end = i + len(sig)
        if end <= n:
            out[i:end] += sig * gain
        else:
            k = n - i
            out[i:] += sig[:k] * gain
            out[: end - n] += sig[k:] * gain

    # I - vi - IV - V in C, twice per 8 bars
    chords = [[60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62]]
    lead = [76, 79, 77, 76, 74, 72, 74, 76, 72, 76, 74, 72, 71, 72, 74, 79]
    rng = Rng(42)
    for bar in range(bars):
        ch = chords[bar % 4]
        t0 = bar * 4 * beat
        add(t0, tone(note(ch[0] - 24), 4 * beat, "tri", attack=0.01, decay=1.2), 0.35)
        add(t0 + 2 * beat, tone(note(ch[0] - 12), 2 * beat, "tri", attack=0.01, decay=0.6), 0.18)
        for nn in ch:
            add(t0, tone(note(nn), 4 * beat, "sine", attack=0.25, decay=1.6, vibrato=0.002), 0.07)
        for i in range(8):
            nn = ch[i % 3] + (12 if i >= 4 else 0)
            add(t0 + i * beat / 2, tone(note(nn + 12), beat / 2, "tri", decay=0.09), 0.08)
        if bar >= 4:
            for j in range(2):
                nn = lead[(bar * 2 + j) % len(lead)]
                add(t0 + j * 2 * beat, tone(note(nn), 2 * beat, "bell", attack=0.01, decay=0.45), 0.12)
        for i in range(8):
            hat = np.array([rng.uniform(-1, 1) for _ in range(int(0.03 * RATE))]) * env(t_of(0.03), 0.001, 0.008)
            add(t0 + i * beat / 2, hat, 0.05 if i % 2 else 0.08)
        for i in (0, 2):
            add(t0 + i * beat, sweep(120, 45, 0.18, 0.07), 0.3)
    out = np.tanh(out * 1.2) * 0.85
    # Vorbis keeps the loop small; the fixed serial number keeps the file identical between runs.
    with tempfile.TemporaryDirectory() as tmp:
        global OUT
        keep, OUT = OUT, tmp
        write_wav(out, "music")
        OUT = keep
        subprocess.run(["oggenc", "-Q", "-q", "3", "--serial", "1", "-o", os.path.join(OUT, "Audio/music.ogg"), os.path.join(tmp, "music.wav")], check=True)


# ---------------------------------------------------------------- the application icon

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def make_icons(out):
    """The desktop icon at the hicolor theme's sizes: mob 1 on the menu's night-blue tile, each size drawn from the
    supersampled picture, not scaled from another size."""
    for n in ICON_SIZES:
        tile, d = canvas(n, n)
        d.rounded_rectangle((0, 0, n * SS - 1, n * SS - 1), radius=n * SS // 5, fill=(56, 44, 108, 255))
        mob = draw_mob(1, "v", 0.0, size=round(n * 0.9))
        tile = finish(tile, n, n)
        tile.paste(mob, ((n - mob.width) // 2, (n - mob.height) // 2 + n // 40), mob)
        path = os.path.join(out, f"{n}x{n}", "apps", "mobgates.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tile.save(path, optimize=True)


def main():
    global OUT
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "assets"))
    ap.add_argument("--icons", default=os.path.join(here, "..", "..", "packaging", "icons"),
                    help="where the desktop icons go (a hicolor theme tree)")
    args = ap.parse_args()
    if shutil.which("oggenc") is None:
        sys.exit("make_art.py: oggenc is missing (it encodes the music): install Debian's vorbis-tools")
    OUT = os.path.normpath(args.out)
    make_icons(os.path.normpath(args.icons))
    make_mobs()
    make_gate()
    for k in range(len(LEVELS)):
        make_back(k)
    make_cover()
    make_menu_back()
    make_title()
    make_buttons()
    make_finish_back()
    make_pause_back()
    make_best_badge()
    make_new_best()
    make_hud_last()
    make_digits()
    make_finger()
    make_feedback()
    make_clips()
    make_music()


if __name__ == "__main__":
    main()
