#!/usr/bin/env bash
# Start-up time of the windowed game on a virtual display (software GL):
#   bench/startup.sh STUNTCAR [RUNS]
# runs `STUNTCAR --exit-after-first-frame` RUNS times (default 9) on a fresh save store and
# prints the medians, one "name value" a line:
#   startup_exec_to_first_frame_ms   exec to the first frame shown (its buffer swap)
#   startup_in_process_ms            the program's start to that swap
#   startup_exec_to_exit_ms          exec to the process's end (one frame drawn)
# STUNTCAR_STARTUP_TRACE=1 in the environment adds each stage's time on stderr. Uses DISPLAY
# when set, else starts an Xvfb of its own; exit 77 without one.
set -euo pipefail
stuntcar=$1
runs=${2:-9}
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb" >&2; exit 77; }
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} STUNTCAR_OPEN_URLS=0
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# One run first: the driver's shader cache and the page cache warm up as a player's second
# start would find them.
"$stuntcar" --exit-after-first-frame --save-dir "$work/save" --fresh --seed 1 >/dev/null
: >"$work/first" >"$work/inside" >"$work/exit"
for _ in $(seq "$runs"); do
  t0=$(date +%s%N)
  line=$("$stuntcar" --exit-after-first-frame --save-dir "$work/save" --fresh --seed 1 |
    grep '^first frame ')
  t1=$(date +%s%N)
  read -r _ _ inside shown <<<"$line"
  echo "$inside" >>"$work/inside"
  echo "$(((shown - t0) / 1000))" | awk '{print $1 / 1000}' >>"$work/first"
  echo "$(((t1 - t0) / 1000))" | awk '{print $1 / 1000}' >>"$work/exit"
done
printf 'startup_exec_to_first_frame_ms %.1f\n' "$(median <"$work/first")"
printf 'startup_in_process_ms %.1f\n' "$(median <"$work/inside")"
printf 'startup_exec_to_exit_ms %.1f\n' "$(median <"$work/exit")"
