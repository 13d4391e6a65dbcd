#!/bin/sh
# The window's live view beside lumigrab-capture --request-screen --record,
# each for the same time against the same far end: virtual-ti92 --listen on
# a virtual cable. Prints the screens each got and the window's share.
#
#     bench/live-view-figures.sh [BUILD_DIR] [SECONDS] [MODEL]
set -eu
build=${1:-build}
seconds=${2:-20}
model=${3:-ti92}
work=$(mktemp -d)
trap 'kill "$calculator" 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/tools/virtual-ti92" --cable "$work/cable" --listen --model "$model" >"$work/calculator.out" 2>&1 &
calculator=$!
until grep -q "Listening for screen requests" "$work/calculator.out" 2>/dev/null; do sleep 0.1; done

window=$("$build/bench/bench_live_view" "$work/cable" "$seconds" 2>"$work/window.err" | sed -n 's/^frames \([0-9]*\).*/\1/p')

"$build/tools/lumigrab-capture" --virtual-cable "$work/cable" --model "$model" --request-screen \
  --count 1000000 --wait "$seconds" --record "$work/capture.gif" >/dev/null 2>"$work/capture.err" || true
capture=$(grep -c '^Requesting the screen...Done$' "$work/capture.err" || true)

echo "model $model, $seconds s each, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window live view: $window screens"
echo "lumigrab-capture --request-screen --record: $capture screens"
awk -v w="$window" -v c="$capture" 'BEGIN { if (c > 0) printf "window / command line: %.2f\n", w / c }'
