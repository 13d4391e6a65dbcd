#!/bin/sh
# The window's live view beside lumigrab-capture --request-screen --record,
# each for the same time against the same far end: virtual-ti92 --listen on
# a virtual cable. The two take turns, ROUNDS times each, so that a change
# in the machine's load falls on both alike. Prints the screens each got and
# the window's share.
#
#     bench/live-view-figures.sh [BUILD_DIR] [SECONDS] [MODEL] [ROUNDS]
set -eu
build=${1:-build}
seconds=${2:-10}
model=${3:-ti92}
rounds=${4:-3}
work=$(mktemp -d)
trap 'kill "$calculator" 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/tools/virtual-ti92" --cable "$work/cable" --listen --model "$model" >"$work/calculator.out" 2>&1 &
calculator=$!
until grep -q "Listening for screen requests" "$work/calculator.out" 2>/dev/null; do sleep 0.1; done

window=0
capture=0
load=$(cut -d' ' -f1 /proc/loadavg)
round=0
while [ "$round" -lt "$rounds" ]; do
  got=$("$build/bench/bench_live_view" "$work/cable" "$seconds" "$model" 2>"$work/window.err" | sed -n 's/^frames \([0-9]*\).*/\1/p')
  window=$((window + ${got:-0}))
  "$build/tools/lumigrab-capture" --virtual-cable "$work/cable" --model "$model" --request-screen \
    --count 1000000 --wait "$seconds" --record "$work/capture.gif" >/dev/null 2>"$work/capture.err" || true
  capture=$((capture + $(grep -c '^Requesting the screen...Done$' "$work/capture.err" || true)))
  round=$((round + 1))
done

echo "model $model, $rounds x $seconds s each, load $load at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
echo "window live view: $window screens"
echo "lumigrab-capture --request-screen --record: $capture screens"
awk -v w="$window" -v c="$capture" 'BEGIN { if (c > 0) printf "window / command line: %.2f\n", w / c }'
