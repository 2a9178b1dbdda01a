#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --ads-report: the figures of the report equal what the trace of the same run shows, per format and ad unit
# (loads asked, joined asks, fills, failures by error, shows, refused shows, clicks, rewards, the time without
# a banner on screen), over a table of networks: all fill, the high tier failing, network errors, a latency
# storm. With --autoplay the per-format sums also go to standard output. A report that cannot be written fails
# the run.
. "$(dirname "$0")/helpers/common.bash"
. "$(dirname "$0")/helpers/ads_assets.bash"

# All three tiers have units only outside test mode.
full_tier_assets "$TMP/assets"
P=ca-app-pub-5519270372948811
cat >"$TMP/all_fill.json" <<JSON
{"units": {"*": {"latency": 0.5}}}
JSON
cat >"$TMP/high_fails.json" <<JSON
{"units": {"$P/1100000003": {"fail": "No Fill"}, "$P/2200000003": {"fail": "No Fill", "latency": 0.3},
           "*": {"latency": 0.8, "click": true}}}
JSON
cat >"$TMP/network_errors.json" <<JSON
{"units": {"*": {"fail": "Network Error", "latency": 1},
           "$P/1100000001": {"answers": ["Network Error", "Network Error", "fill"], "refresh": 12},
           "$P/3300000001": {"answers": ["Network Error", "fill"], "latency": 2}}}
JSON
cat >"$TMP/latency_storm.json" <<JSON
{"units": {"*": {"latency": 6.0, "refresh": 9, "click": true, "duration": 3},
           "$P/1100000002": {"answers": ["fill", "Timeout", "No Fill", "fill"], "latency": 4.0, "refresh": 5}}}
JSON
for i in $(seq 2 2 20); do echo "$i.0 ads RewardShow coins $i"; done >"$TMP/presses.txt"

for net in all_fill high_fails network_errors latency_storm; do
    "$BIN" --data-dir "$TMP/data.$net" --assets "$TMP/assets" --headless --autoplay --rounds 2 --level 2 --seed 5 \
        --ads-sim "$TMP/$net.json" --input "$TMP/presses.txt" --trace "$TMP/$net.jsonl" \
        --ads-report "$TMP/$net.report.json" >"$TMP/out" 2>"$TMP/err"
    RC=$?
    [ "$RC" -eq 0 ] || { fail "$net: exit $RC"; continue; }
    python3 - "$TMP/$net.jsonl" "$TMP/$net.report.json" "$TMP/out" "$net" <<'PY' || fail "$net: the report and the trace disagree"
import json, sys
from collections import Counter, defaultdict
trace = [json.loads(l) for l in open(sys.argv[1])]
report = json.load(open(sys.argv[2]))
stdout = open(sys.argv[3]).read().splitlines()
net = sys.argv[4]
bad = []

# Counts per (format, unit) from the trace, the main layer's ads only.
counts = defaultdict(lambda: Counter())
failures = defaultdict(lambda: Counter())
for e in trace:
    if e["kind"] != "ad" or "format" not in e or e.get("layer"):
        continue
    k = (e["format"], e["unit"])
    op = e["op"]
    if op == "load":
        counts[k]["joined" if e.get("joined") else "loads"] += 1
    name = {"loaded": "fills", "show": "shows", "failed_to_show": "refused_shows", "leaving": "clicks",
            "rewarded": "rewards"}.get(op)
    if name:
        counts[k][name] += 1
    if op == "failed":
        failures[k][e["error"]] += 1
    counts[k]["seen"] += 1

for fmt in ("banner", "interstitial", "rewarded"):
    units = report[fmt]["units"]
    seen = {(fmt, u) for (f, u) in counts if f == fmt}
    if {(fmt, u["unit"]) for u in units} != seen:
        bad.append(f"{fmt}: units {[u['unit'] for u in units]} against {sorted(u for _, u in seen)}")
    for u in units:
        k = (fmt, u["unit"])
        for field in ("loads", "joined", "fills", "shows", "refused_shows", "clicks") + (("rewards",) if fmt == "rewarded" else ()):
            if u[field] != counts[k][field]:
                bad.append(f"{fmt} {u['unit']}: {field} {u[field]} in the report, {counts[k][field]} in the trace")
        if u["failures"] != dict(failures[k]):
            bad.append(f"{fmt} {u['unit']}: failures {u['failures']} against {dict(failures[k])}")
        rate = u["fills"] / u["loads"] if u["loads"] else None
        if u["fill_rate"] != rate:
            bad.append(f"{fmt} {u['unit']}: fill rate {u['fill_rate']}")
        tiers = {"1100000003": ["high"], "1100000002": ["medium"], "1100000001": ["low"], "2200000003": ["high"],
                 "2200000002": ["medium"], "2200000001": ["low"], "3300000001": ["low"]}
        if u["tiers"] != tiers[u["unit"].rsplit("/", 1)[1]]:
            bad.append(f"{fmt} {u['unit']}: tiers {u['tiers']}")

# The time without a banner on screen, replayed from the banner lines: a banner is on screen from its show
# while its view has an ad (from its first fill until a load fails; a refresh under way keeps the last one),
# until it is hidden or destroyed.
visible, loaded, off, since, on = {}, {}, 0.0, 0.0, False
for e in trace:
    if e["kind"] != "ad" or e.get("format") != "banner":
        continue
    u, op = e["unit"], e["op"]
    if op == "show": visible[u] = True
    if op in ("hide", "destroy"): visible[u] = False
    if op == "loaded": loaded[u] = True
    if op in ("failed", "destroy"): loaded[u] = False
    now_on = any(visible.get(x) and loaded.get(x) for x in visible)
    t = e.get("run_t", e["t"])
    if now_on != on:
        if not on: off += t - since
        on, since = now_on, t
if not on:
    off += report["seconds"] - since
if abs(report["banner"]["seconds_without_banner"] - off) > 1e-6:
    bad.append(f"without a banner: {report['banner']['seconds_without_banner']} s in the report, {off} s in the trace")

# The summary: one line a format, the sums of the report.
lines = {l.split()[1]: l for l in stdout if l.startswith("ads ")}
for fmt in ("banner", "interstitial", "rewarded"):
    units = report[fmt]["units"]
    want = {"loads": sum(u["loads"] for u in units), "fills": sum(u["fills"] for u in units),
            "shows": sum(u["shows"] for u in units)}
    line = lines.get(fmt, "")
    for k, v in want.items():
        if f" {k}={v}" not in line:
            bad.append(f"summary of {fmt}: no {k}={v} in {line!r}")
# The networks must have given each figure something to count.
if net == "high_fails" and not any(u["failures"] for u in report["banner"]["units"]):
    bad.append("no banner failure counted")
if net == "network_errors" and not report["banner"]["seconds_without_banner"] > 2:
    bad.append("no time without a banner")
if net == "latency_storm" and not (sum(u["joined"] for u in report["rewarded"]["units"]) and
                                   sum(u["clicks"] for f in ("banner", "interstitial", "rewarded")
                                       for u in report[f]["units"])):
    bad.append("no joined load or click counted")
for b in bad:
    print(f"{net}: {b}")
sys.exit(1 if bad else 0)
PY
done

# Without --autoplay the figures go to the file only.
run --headless --seconds 3 --ads-report "$TMP/quiet.json"
[ "$RC" -eq 0 ] && [ -s "$TMP/quiet.json" ] && ! grep -q '^ads ' "$TMP/out" || fail "a report without --autoplay: exit $RC"
run --headless --seconds 1 --ads-report "$TMP/no/such/dir/r.json"
[ "$RC" -eq 2 ] && grep -q "ads-report.*no such folder" "$TMP/err" || fail "a report into a missing folder: exit $RC"
if [ -w /dev/full ]; then
    run --headless --seconds 1 --ads-report /dev/full
    [ "$RC" -eq 1 ] && grep -q "/dev/full: cannot write the ads report" "$TMP/err" || fail "a report to a full disk: exit $RC"
fi
finish
