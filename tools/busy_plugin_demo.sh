#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes what keeps the multi-network plugin demo busy for SECONDS of game time into DIR: input.txt (the demo
# panel's buttons on a 480x960 screen: pop-ups, toasts, the quit dialog, a rewarded video, an interstitial,
# the banner off and on) and sim.json (loads that fail and retry every few seconds). Run it as
#   mobgates --headless --scene assets/scenes/plugin_demo.json --size 480x960 --input DIR/input.txt \
#            --ads-sim DIR/sim.json --seconds SECONDS
#   tools/busy_plugin_demo.sh DIR SECONDS
set -euo pipefail
dir=$1
seconds=$2
# The buttons pressed in a loop of 10 s for the whole run.
python3 - "$seconds" >"$dir/input.txt" <<'PY'
import sys
end = float(sys.argv[1])
loop = [(0.5, "tap 360,160"),                      # toast
        (1.0, "answer popup 1"), (1.2, "tap 360,320"),   # one button
        (2.0, "answer popup -99"), (2.2, "tap 360,480"), # two
        (3.0, "answer popup 0"), (3.2, "tap 360,640"),   # three
        (4.0, "answer quit 0"), (4.2, "tap 440,640"),    # the quit dialog, Continue
        (5.0, "tap 280,160"), (7.0, "tap 200,160"),       # a rewarded video, an interstitial
        (8.0, "tap 120,320"), (8.5, "tap 120,160")]       # banner off and on
t = 1.0
while t + 10 < end:
    for dt, ev in loop:
        print(f"{t + dt:.2f} {ev}")
    t += 10
PY
cat >"$dir/sim.json" <<'JSON'
{"units": {"*": {"latency": 0.3, "click": true, "show_time": 1.0, "duration": 2.0},
           "ca-app-pub-3940256099942544/6300978111": {"fail": "Network Error", "latency": 0.4},
           "demo-admob-banner-high": {"fail": "No Fill", "latency": 0.2},
           "demo-admob-banner-medium": {"fill": false, "latency": 0.2},
           "demo-admob-banner-low": {"fail": "Network Error", "latency": 0.2},
           "demo-admob-inter-high": {"fail": "No Fill"}},
 "java": {"ready_after": 0.5, "retry_after": 3.0}}
JSON
