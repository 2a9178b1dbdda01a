#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game in a real window under Xvfb, played with a real mouse (xdotool): pick level 1, press the first
# waiting mob, drag it onto the gate that shows its icon and let go. The trace must show the dispatch sound
# of that mob and the mob leaving; the game's own screenshot of the round must be a full-size picture.
#   window_e2e.sh MOBGATES_BINARY SOURCE_DIR
# shellcheck source=tests/cli/helpers/window.bash
. "$(dirname "$0")/helpers/window.bash" "$1" "$2" xdotool perl

# Positions of scene objects and what the trace says, with Perl's own JSON reader (on every Debian).
cat >"$tmp/q.pl" <<'PERL'
use strict; use warnings; use JSON::PP;
my ($cmd, $file, @args) = @ARGV;
sub slurp { local $/; open my $f, '<', $_[0] or die "$_[0]: $!"; <$f> }
sub trace { open my $f, '<', $file or return (); my @e; while (<$f>) { my $l = eval { decode_json($_) }; push @e, $l if $l } @e }
if ($cmd eq 'pos') {  # pos SCENE PATH -> world x y
  my $roots = decode_json(slurp($file));
  my @parts = split m{/}, $args[0];
  my ($x, $y, $sx, $sy) = (0, 0, 1, 1);
  my $list = $roots;
  for my $p (@parts) {
    my ($o) = grep { $_->{name} eq $p } @$list or die "no object $args[0]\n";
    my $lp = $o->{position} // [0, 0, 0];
    $x += $sx * $lp->[0]; $y += $sy * $lp->[1];
    my $ls = $o->{scale} // [1, 1, 1];
    $sx *= $ls->[0]; $sy *= $ls->[1];
    $list = $o->{children} // [];
  }
  printf "%.4f %.4f\n", $x, $y;
} elsif ($cmd eq 'level') {  # level SCENE K -> start point paths, then gate paths, one a line with a prefix
  my $roots = decode_json(slurp($file));
  my $find; $find = sub { my ($l, $path) = @_; for my $o (@$l) { my $p = $path eq '' ? $o->{name} : "$path/$o->{name}";
      return ($o, $p) if $p eq "Game/Levels/$args[0]"; my @r = $find->($o->{children} // [], $p); return @r if @r } () };
  my ($lvl) = $find->($roots, '') or die "no level $args[0]\n";
  my ($loca) = grep { $_->{type} eq 'C_Loca' } @{$lvl->{components}};
  print "start $_->{ref}\n" for @{$loca->{mmh_pointStart}};
  print "gate $_->{ref}\n" for @{$loca->{mmh_pointEnd}};
} elsif ($cmd eq 'has') {  # has TRACE KIND KEY VALUE [KEY VALUE] -> exit 0 when a line matches
  my %want = @args[1 .. $#args];
  for my $e (trace()) { next unless $e->{kind} eq $args[0];
    my $ok = 1; for (keys %want) { my $v = $e->{$_}; $v = ($v ? 'true' : 'false') if JSON::PP::is_bool($v); $ok = 0 unless defined $v && $v eq $want{$_} }
    exit 0 if $ok }
  exit 1;
} elsif ($cmd eq 'wave') {  # wave TRACE -> ids of the mobs shown after the level was picked, in order
  my $picked = 0; my @ids;
  for my $e (trace()) {
    $picked = 1 if $e->{kind} eq 'sound' && $e->{clip} eq 'Audio/1_goGame';
    push @ids, $1 if $picked && $e->{kind} eq 'active' && $e->{active} && $e->{object} =~ m{^Game/Mobs/(\d+)$};
  }
  print "@ids\n";
} elsif ($cmd eq 'icon') {  # icon TRACE ID -> the renderer in level 0 last given that mob's icon (a gate's)
  my $obj = '';
  for my $e (trace()) { $obj = $e->{object} if $e->{kind} eq 'sprite' && $e->{object} =~ m{^Game/Levels/0/}
      && ($e->{sprite} // '') eq "Mobs/$args[0]/v_0" }
  print "$obj\n";
}
PERL
q() { perl "$tmp/q.pl" "$@"; }
scene="$src/assets/scenes/main.json"
if [ -z "$(q level "$scene" 0 | awk '$1 == "start"')" ]; then
  echo "SKIP: level 0 of $scene has no start points yet"
  exit 0
fi
wait_for() {  # seconds, then a q command that succeeds when the wait is over
  local limit="$1"; shift
  for _ in $(seq $((limit * 10))); do q "$@" && return 0; sleep 0.1; done
  return 1
}

"$bin" --trace "$tmp/trace.jsonl" --data-dir "$tmp/data" --seed 7 --screenshot "$tmp/shot.png" --at 12 \
  >"$tmp/game.out" 2>&1 &
game_pid=$!
wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^Mob Gates$' | head -1)" || fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X Y WIDTH HEIGHT
ppu="$(awk -v h="$HEIGHT" 'BEGIN {print h / 12.8}')"
to_screen() {  # world x y -> screen pixels
  awk -v x="$1" -v y="$2" -v X="$X" -v Y="$Y" -v W="$WIDTH" -v H="$HEIGHT" -v k="$ppu" \
    'BEGIN {printf "%d %d\n", X + W / 2 + x * k, Y + H / 2 - y * k}'
}
click() {
  xdotool mousemove --sync "$1" "$2"
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
}

sleep 1  # the first frames, the music start
read -r bx by <<<"$(to_screen $(q pos "$scene" Menu/goLev_0))"
click "$bx" "$by"
wait_for 10 has "$tmp/trace.jsonl" sound clip Audio/1_goGame || fail "the level button did not answer"
wait_for 10 has "$tmp/trace.jsonl" active active true || fail "nothing happened after the level button"
for _ in $(seq 100); do
  [ -n "$(q wave "$tmp/trace.jsonl")" ] && break
  sleep 0.1
done
read -r -a wave <<<"$(q wave "$tmp/trace.jsonl")"
[ "${#wave[@]}" -gt 0 ] || fail "no mobs came in"
mob="${wave[0]}"

# The first mob of the wave waits below start point 0; it walks in from y = 1.08 at 0.89 units a second.
start0="$(q level "$scene" 0 | awk '$1 == "start" {print $2; exit}')"
read -r sx sy <<<"$(q pos "$scene" "$start0")"
sleep "$(awk -v y="$sy" 'BEGIN {t = (1.08 - y) / 0.89 + 0.8; print (t > 0.8 ? t : 0.8)}')"
gate_obj="$(q icon "$tmp/trace.jsonl" "$mob")"
[ -n "$gate_obj" ] || fail "no gate shows the icon of mob $mob"
read -r gx gy <<<"$(q pos "$scene" "$gate_obj")"
read -r mx my <<<"$(to_screen "$sx" "$(awk -v y="$sy" 'BEGIN {print y - 0.05}')")"
read -r tx ty <<<"$(to_screen "$gx" "$gy")"

drag() {
  xdotool mousemove --sync "$mx" "$my"
  xdotool mousedown 1
  sleep 0.1
  for s in 1 2 3 4 5 6; do
    xdotool mousemove --sync $((mx + (tx - mx) * s / 6)) $((my + (ty - my) * s / 6))
    sleep 0.03
  done
  sleep 0.1
  xdotool mouseup 1
}
# A loaded machine runs the game behind the clock, and the mob may still be walking in: try again then.
sent=""
for attempt in 1 2 3; do
  drag
  if wait_for 3 has "$tmp/trace.jsonl" sound clip "Audio/a_$mob"; then
    sent=yes
    break
  fi
  sleep 1
done
if [ -z "$sent" ]; then
  q has "$tmp/trace.jsonl" sound clip Audio/2_sel || fail "pressing mob $mob at $mx,$my did not select it"
  fail "releasing over $gate_obj at $tx,$ty did not send mob $mob off"
fi
wait_for 60 has "$tmp/trace.jsonl" active object "Game/Mobs/$mob" active false ||
  fail "mob $mob did not leave after it was sent off"

wait_for 20 test -s "$tmp/shot.png" 2>/dev/null || true
for _ in $(seq 200); do [ -s "$tmp/shot.png" ] && break; sleep 0.1; done
[ -s "$tmp/shot.png" ] || fail "no screenshot"
size="$(od -An -tu1 -j16 -N8 "$tmp/shot.png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')"
[ "$size" = "$WIDTH $HEIGHT" ] || fail "screenshot is $size, the window ${WIDTH}x$HEIGHT"
[ "$(stat -c %s "$tmp/shot.png")" -gt 20000 ] || fail "screenshot looks empty"

kill -TERM "$game_pid"
wait "$game_pid" || fail "the game did not end cleanly on SIGTERM"
game_pid=""
echo "ok: mob $mob sent to $gate_obj in a ${WIDTH}x$HEIGHT window"
