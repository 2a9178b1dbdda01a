# SPDX-License-Identifier: MIT
# Sourced by the scripts that run the game in a real window under Xvfb (the window test, the comparison with
# bare SDL2, the screenshots). start_xvfb WxHxDEPTH DIR starts a server on a display it picks itself (parallel
# runs never race for one), sets xvfb_pid and DISPLAY, and selects SDL's pure software path (see ARCHITECTURE.md,
# "Measured on these machines") with dummy audio, alike on every machine. The caller kills $xvfb_pid.
start_xvfb() {
  local screen="$1" dir="$2"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -1 "$dir/display")"
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
}
