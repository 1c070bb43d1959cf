#!/bin/bash
# Plays a scenario in a real window on a virtual display, then checks its screenshots:
#   run_tour.sh STUNTCAR CHECKER SCRIPT OUT [CHECKER OPTIONS]
# (the tour, or the gallery with --gallery). Exit 77 (reported by ctest as skipped) when this
# machine has no Xvfb.
set -u
stuntcar=$1
checker=$2
script=$3
out=$4
shift 4

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: no Xvfb on this machine"
  exit 77
fi
mkdir -p "$out"
rm -f "$out"/*.png "$out"/display
# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$out/display" ] && break
  sleep 0.1
done
if [ ! -s "$out/display" ]; then
  echo "Xvfb did not start:"
  cat "$out/xvfb.log"
  exit 1
fi
display=$(head -n1 "$out/display")

cd "$out" || exit 1
# SDL's silent audio device unless the caller picks one: the mixer runs, and no hardware
# probing leaks under the sanitizers.
if ! DISPLAY=":$display" STUNTCAR_OPEN_URLS=0 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$stuntcar" --script "$script" \
    --save-dir "$out/save" --fresh --seed 1; then
  echo "the tour scenario failed"
  exit 1
fi
"$checker" "$@" "$out"
