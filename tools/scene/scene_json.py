# SPDX-License-Identifier: MIT
"""Builders for the scene file's JSON objects, shared by gen_main.py and levels.py (standard library only)."""


def obj(name, tag=None, active=True, position=None, scale=None, components=None, children=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 4) for v in position]
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def ref(path, component=None):
    r = {"ref": path}
    if component:
        r["component"] = component
    return r


def sprite(path, sort_order, color=None, enabled=True):
    c = {"type": "SpriteRenderer", "sprite": path, "sort_order": sort_order}
    if color is not None:
        c["color"] = color
    if not enabled:
        c["enabled"] = False
    return c
