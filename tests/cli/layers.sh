# The layers are one-way: the engine includes nothing above it, and only the command (app/) knows every area.
. "$(dirname "$0")/helpers/common.bash"

: >"$TMP/out"; : >"$TMP/err"
# layer, then the top-level folders its sources must not include from
while read -r layer above; do
    for dir in $above; do
        hits=$(grep -rn "#include \"$dir/" "$SRC/$layer" 2>/dev/null)
        [ -n "$hits" ] && fail "$layer includes from $dir/: $hits"
    done
done <<'LAYERS'
engine app game ads sdk
sdk app game ads
game app
ads app game
LAYERS
finish
