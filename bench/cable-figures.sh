#!/bin/bash
# Figures for lumigrab-capture and virtual-ti92 on a virtual cable: CPU use
# while idle, and back-to-back runs of 3-layer pictures with and without one
# CPU-bound process beside them. Figures only, nothing is asserted.
#
#   bench/cable-figures.sh [BUILD_DIR] [PICTURES] [HOG_PICTURES] [IDLE_SECONDS]
#
# Every process it starts is bounded by --wait or a time limit, and the busy
# process is killed on the way out.
set -u
build=${1:-build}
pictures=${2:-20}
hogPictures=${3:-$pictures}
idleSeconds=${4:-10}
capture=$build/tools/lumigrab-capture
calculator=$build/tools/virtual-ti92
reference=$build/bench/soak_reference
for tool in "$capture" "$calculator" "$reference"; do
  [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
hog=
cleanup() {
  [ -n "$hog" ] && kill "$hog" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# "real user sys" of one command; its own output goes to files in $work.
timed() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >"$work/out" 2>"$work/err"; } 2>&1
}

# The machine is shared: every figure goes with the load it was taken under.
load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"; }

ratio() { awk -v r="$1" -v u="$2" -v s="$3" 'BEGIN { printf "%.4f", (u + s) / r }'; }

# CPU use of a capture waiting for seconds ($1) with the options after the
# description ($2). It asks for many pictures, so that one arriving does not end it.
idle() {
  local seconds=$1 what=$2; shift 2
  read -r real user sys < <(timed "$capture" "$@" --count 1000 --wait "$seconds" "$work/idle{}.bmp")
  echo "$what: $(ratio "$real" "$user" "$sys") CPU s per s (${real} s, user $user, sys $sys)"
}

# Sends $pictures 3-layer pictures with no pause between them and counts what
# arrived, and what arrived pixel for pixel.
backToBack() {
  local what=$1 pictures=$2 limit=$(($2 * 20 + 30))
  rm -f "$work"/cable "$work"/shot*.bmp
  "$reference" 3 "$work/expected.bmp"
  local start end
  start=$(date +%s.%N)
  ( TIMEFORMAT='%R %U %S'
    time "$capture" --virtual-cable "$work/cable" --count "$pictures" --wait "$limit" \
      "$work/shot{}.bmp" >"$work/capture.out" 2>"$work/capture.err" ) 2>"$work/capture.time" &
  local capturePid=$!
  for _ in $(seq 100); do [ -e "$work/cable" ] && break; sleep 0.05; done
  ( TIMEFORMAT='%R %U %S'
    time timeout "$limit" "$calculator" --cable "$work/cable" --count "$pictures" --layers 3 \
      --interval 0 >"$work/calculator.out" 2>"$work/calculator.err" ) 2>"$work/calculator.time" &
  local calculatorPid=$!
  # The calculator gives up on a picture the PC misses and goes on to the
  # next, so it always ends; the capture gets a few seconds more.
  wait "$calculatorPid" 2>/dev/null
  end=$(date +%s.%N)
  local note=
  for _ in $(seq 100); do kill -0 "$capturePid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$capturePid" 2>/dev/null; then
    note=" (capture still waiting 10 s after the calculator ended; stopped)"
    pkill -TERM -P "$capturePid" 2>/dev/null
  fi
  wait "$capturePid"
  [ -z "$note" ] && end=$(date +%s.%N)
  local sent received exact=0
  sent=$(grep -c ': sent$' "$work/calculator.out")
  received=$(ls "$work"/shot*.bmp 2>/dev/null | wc -l)
  for shot in "$work"/shot*.bmp; do
    [ -e "$shot" ] && cmp -s "$shot" "$work/expected.bmp" && exact=$((exact + 1))
  done
  local real user sys cuser csys
  read -r _ user sys < <(grep -E '^[0-9.]+ [0-9.]+ [0-9.]+$' "$work/capture.time" | tail -1)
  read -r _ cuser csys < <(grep -E '^[0-9.]+ [0-9.]+ [0-9.]+$' "$work/calculator.time" | tail -1)
  real=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
  awk -v what="$what" -v n="$pictures" -v sent="$sent" -v got="$received" -v exact="$exact" \
      -v r="$real" -v u="$user" -v s="$sys" -v cu="$cuser" -v cs="$csys" -v note="$note" 'BEGIN {
    printf "back to back, %s: %d asked, %d sent, %d received, %d pixel-exact in %.1f s", what, n, sent, got, exact, r
    if (got > 0) printf "; %.1f pictures per minute; CPU per picture %.2f s capture, %.2f s calculator", got * 60 / r, (u + s) / got, (cu + cs) / got
    printf "%s\n", note }'
  if [ "$exact" -lt "$pictures" ]; then
    echo "  calculator, what did not go through:"
    grep -v -e ': sending ' -e ': sent$' "$work/calculator.out" | head -5 | sed 's/^/    /'
    echo "  capture, errors: $(grep -c '^Error' "$work/capture.err")"
  fi
}

load
idle "$idleSeconds" "idle, virtual cable, no calculator" --virtual-cable "$work/idle-cable"
# The demo calculator's first picture starts after a second, then one every
# few seconds: before the first one it is idle; over a longer run its
# transfers (received by busy polling, as the window does) count too.
idle 0.9 "idle, demo calculator, before its first picture" --demo
idle "$idleSeconds" "demo calculator, pictures included" --demo
load
backToBack "idle machine" "$pictures"
load
sh -c 'while :; do :; done' &
hog=$!
backToBack "one CPU hog" "$hogPictures"
load
kill "$hog"
hog=
