#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Headless start-up of the game (`mobgates --headless --frames 1`) against the floor (minimal_start: read and
parse main.json, open the SQLite prefs), run interleaved RUNS times each; CPU time (user + system) and peak
resident memory from the kernel's accounting of each child. Prints medians and the ratio, and which shared
libraries the game maps; exits 1 over a limit (CPU 3x the floor, peak RSS 12 MB).

    bench/startup/compare.py [BUILD_DIR] [RUNS]     (default: build, 31 runs)
"""
import os
import statistics
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 31
game = os.path.join(build, "mobgates")
floor = os.path.join(build, "bench", "startup", "minimal_start")
scene = os.path.join(root, "assets", "scenes", "main.json")
for b in (game, floor):
    if not os.access(b, os.X_OK):
        sys.exit(f"compare: {b} is not built")


def measure(cmd):
    pid = os.spawnv(os.P_NOWAIT, cmd[0], cmd)
    _, status, ru = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare: {' '.join(cmd)} failed")
    return (ru.ru_utime + ru.ru_stime) * 1e3, ru.ru_maxrss


with tempfile.TemporaryDirectory() as tmp:
    devnull = os.open(os.devnull, os.O_WRONLY)
    saved = os.dup(1), os.dup(2)
    os.dup2(devnull, 1)
    os.dup2(devnull, 2)
    g_cmd = [game, "--headless", "--frames", "1", "--data-dir", os.path.join(tmp, "game")]
    f_cmd = [floor, scene, os.path.join(tmp, "floor")]
    g, f = [], []
    try:
        for i in range(runs + 1):  # run 0 warms the file cache and makes the prefs files
            gm, fm = measure(g_cmd), measure(f_cmd)
            if i:
                g.append(gm)
                f.append(fm)
    finally:
        os.dup2(saved[0], 1)
        os.dup2(saved[1], 2)
    libs = subprocess.run(["ldd", game], capture_output=True, text=True).stdout.split("\n")
    libs = [l.split()[0] for l in libs if "=>" in l]

g_cpu, f_cpu = statistics.median(x[0] for x in g), statistics.median(x[0] for x in f)
g_rss, f_rss = max(x[1] for x in g), max(x[1] for x in f)
ratio = g_cpu / f_cpu if f_cpu > 0 else 0
print(f"median of {runs} interleaved runs")
print(f"CPU      game {g_cpu:7.2f} ms   floor {f_cpu:7.2f} ms   ratio {ratio:4.2f}x (limit 3x)")
print(f"peak RSS game {g_rss / 1024:7.1f} MB   floor {f_rss / 1024:7.1f} MB   (limit 12 MB)")
print(f"shared libraries of the game: {len(libs)} ({', '.join(libs)})")
sys.exit(1 if ratio > 3 or g_rss > 12 * 1024 else 0)
