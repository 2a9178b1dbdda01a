# SPDX-License-Identifier: MIT
# full_tier_assets DIR: the shipped assets in DIR (links), with the ad manager's template out of test mode, so
# the banner and interstitial waterfalls have a unit in each of their three tiers.
full_tier_assets() {
    mkdir -p "$1"
    for f in "$SRC"/assets/*; do ln -s "$f" "$1/"; done
    rm "$1/_QiroSDKOnlyAdmob.json"
    python3 - "$SRC/assets/_QiroSDKOnlyAdmob.json" "$1/_QiroSDKOnlyAdmob.json" <<'PY'
import json, sys
t = json.load(open(sys.argv[1]))
t["components"][0]["m_isTest"] = False
json.dump(t, open(sys.argv[2], "w"), indent=1)
PY
}
