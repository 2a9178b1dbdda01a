# SPDX-License-Identifier: MIT
# The layers are one-way: the engine includes nothing above it, and only the command (app/) knows every area.
# Inside the engine too: core below everything, render, audio, input and physics below app, and the backends
# reached only from app/ and the front ends (engine/backend itself, app/, web/, java/native/). The engine names no
# game: the game's identity reaches it from app/ (app/game_info.cpp).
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
game app engine/backend
ads app game engine/backend
sdk engine/backend
engine/core engine/app engine/render engine/audio engine/input engine/physics engine/scene_io engine/files engine/backend
engine/render engine/app engine/scene_io engine/backend
engine/audio engine/app engine/scene_io engine/backend
engine/input engine/app engine/scene_io engine/backend
engine/physics engine/app engine/scene_io engine/backend
engine/files engine/app engine/backend
engine/scene_io engine/app engine/backend
engine/app engine/backend
LAYERS

# The product's and its maker's names, in any case and spelling, anywhere in the engine's files: code, build
# files and comments alike.
hits=$(grep -rniE 'mob[ _-]?gates|qiro' "$SRC/engine" 2>/dev/null)
[ -n "$hits" ] && fail "the engine names the game: $hits"
finish
