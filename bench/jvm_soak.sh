#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Java side over the JVM in a long headless run with the multi-network plugin busy (pop-ups, toasts, the quit
# dialog, loads that fail and retry every few seconds), against the same run over the model: start-up cost,
# resident memory, and the JNI global references the bridge holds, sampled every minute of game time; and the
# same run hosted by Java (mobgates-java: the JVM owns the process, the bridge in attach mode).
#   bench/jvm_soak.sh [SECONDS=3600] [BUILD=build]
set -euo pipefail
seconds=${1:-3600}
build=${2:-build}
src="$(cd "$(dirname "$0")/.." && pwd)"
bin="$build/mobgates"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$src/tools/busy_plugin_demo.sh" "$tmp" "$seconds"

run() {
    local backend=$1
    shift
    local command=("$bin" --java "$backend")
    [ "$backend" = hosted ] && command=("$build/mobgates-java")
    /usr/bin/time -f "%e %M" -o "$tmp/time.$backend" \
        env MOBGATES_JAVA_STATS="$tmp/stats.$backend" "${command[@]}" --data-dir "$tmp/data" --assets "$src/assets" \
        --headless "$@" 2>/dev/null >/dev/null
}
backends=(model jvm)
[ -x "$build/mobgates-java" ] && backends+=(hosted)

echo "start-up: 3 frames of the main scene (wall seconds, peak RSS), 5 runs each"
for backend in model jvm; do
    for i in 1 2 3 4 5; do
        run "$backend" --frames 3
        read -r wall kb <"$tmp/time.$backend"
        extra=""
        [ "$backend" = jvm ] && extra=" JVM start $(python3 -c "import json;print(json.loads(open('$tmp/stats.jvm').readline())['startup_ms'])") ms"
        echo "  $backend: ${wall} s, ${kb} KB$extra"
    done
done

echo "soak: $seconds s of game time, the plugin demo busy"
for backend in "${backends[@]}"; do
    run "$backend" --seconds "$seconds" --scene "$src/assets/scenes/plugin_demo.json" --size 480x960 \
        --input "$tmp/input.txt" --ads-sim "$tmp/sim.json"
    read -r wall kb <"$tmp/time.$backend"
    echo "  $backend: ${wall} s wall, peak RSS ${kb} KB"
done
for backend in "${backends[@]:1}"; do
python3 - "$tmp/stats.$backend" "$backend" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
print(f"  {sys.argv[2]}, per minute of game time: t, global refs, peak, proxies, RSS KB")
for r in rows[:3] + (["..."] if len(rows) > 6 else []) + rows[-3:] if len(rows) > 6 else rows:
    print("   ", r if r == "..." else f"{r['t']:7.1f} {r['global_refs']:5d} {r['peak_global_refs']:5d} "
          f"{r['proxies']:3d} {r['rss_kb']:8d}")
after = [r for r in rows if r["t"] >= 60]
if after:
    refs = {r["global_refs"] for r in after}
    rss = [r["rss_kb"] for r in after]
    print(f"  after the first minute: global refs {min(refs)}..{max(refs)}, RSS {min(rss)}..{max(rss)} KB "
          f"(growth {rss[-1] - rss[0]} KB)")
PY
done
