#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""CPU per round of `mobgates --headless --autoplay --rounds 200` for each level, this build against another
(an older one, say), taking turns so that both see the same load. CPU time is user + system from the kernel's
accounting of each child, over the whole run (its start-up is 1/200 of it). Prints the medians and their ratio
per level; exits 1 where this build is more than LIMIT times the other's (default 1.05: the rest is noise).

    bench/rounds_compare.py OTHER_BUILD_DIR [BUILD_DIR] [RUNS] [LIMIT]   (default: build, 5 runs, 1.05)
"""
import os
import statistics
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if len(sys.argv) < 2:
    sys.exit(__doc__.strip().splitlines()[-1].strip())
other = os.path.join(os.path.abspath(sys.argv[1]), "mobgates")
game = os.path.join(os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build")), "mobgates")
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
limit = float(sys.argv[4]) if len(sys.argv) > 4 else 1.05
rounds = 200
for b in (game, other):
    if not os.access(b, os.X_OK):
        sys.exit(f"rounds_compare: {b} is not built")


def cpu_per_round(binary, level, seed, tmp):
    data = tempfile.mkdtemp(dir=tmp)  # a fresh store: every run starts as the first one did
    cmd = [binary, "--headless", "--autoplay", "--rounds", str(rounds), "--level", str(level), "--seed",
           str(seed), "--data-dir", data]
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"rounds_compare: {' '.join(cmd)} failed")
    return (ru.ru_utime + ru.ru_stime) * 1e3 / rounds


failed = False
print(f"--autoplay --rounds {rounds}, CPU per round, medians of {runs} runs taking turns")
print(f"  this  {game}\n  other {other}")
with tempfile.TemporaryDirectory() as tmp:
    for level in range(6):
        mine, theirs = [], []
        for seed in range(1, runs + 1):
            mine.append(cpu_per_round(game, level, seed, tmp))
            theirs.append(cpu_per_round(other, level, seed, tmp))
        m, t = statistics.median(mine), statistics.median(theirs)
        ratio = m / t if t > 0 else 0
        failed |= ratio > limit
        print(f"level {level}: this {m:.3f} ms  other {t:.3f} ms  ratio {ratio:.2f}x (limit {limit}x)")
sys.exit(1 if failed else 0)
