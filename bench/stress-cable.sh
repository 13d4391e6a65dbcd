#!/bin/bash
# A stress run of lumigrab-capture and virtual-ti92 on a virtual cable: round
# after round of back-to-back transfers with faults at random moments, and so
# at random steps of the bit handshake: a cut first transfer, either end
# stopped with SIGSTOP for up to 2.5 s, the capture stopped for longer than
# the calculator's 10 s patience, the calculator killed with SIGKILL in the
# middle of a transfer and started again for the transfers left, CPU-bound
# processes beside them. Each round ends with transfers sent in calm.
# It looks for two things:
#   - a hang: a transfer of the calm tail, sent after calm ones, never
#     answered ("the PC did not answer within 10 s") while the capture still
#     ran, as a tester once reported after a failed transfer;
#   - a picture saved as good that is not one whole transfer (each saved BMP
#     is compared byte for byte with what virtual-ti92 sends).
# Figures only: it prints what it saw and exits 1 when a round hung or a
# saved picture was wrong.
#
#   nice bench/stress-cable.sh [BUILD_DIR] [ROUNDS] [SEED]
#
# Every process it starts is bounded by a time limit and killed on the way out.
set -u
build=${1:-build}
rounds=${2:-10}
RANDOM=${3:-$$}
capture=$build/tools/lumigrab-capture
calculator=$build/tools/virtual-ti92
reference=$build/bench/soak_reference
for tool in "$capture" "$calculator" "$reference"; do
  [ -x "$tool" ] || { echo "missing $tool: build it first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
for layers in 1 2 3; do "$reference" $layers "$work/expected$layers.bmp" || exit 1; done

count=8        # transfers a round
calmTail=2     # the last transfers of a round, sent with no fault under way
sent=0 timeOuts=0 hungRounds=0 saved=0 exact=0 wrong=0 errors=0 stops=0 longStops=0 kills=0
hogs=0 cut=0 recorded=0 noPc=0 totalBegun=0

# The process a `timeout` started ($1): the one to stop or kill, since a
# signal to `timeout` itself never reaches it (SIGSTOP and SIGKILL are not
# passed on).
toolOf() {
  local child
  for _ in $(seq 100); do
    child=$(pgrep -P "$1" | head -1)
    [ -n "$child" ] && { echo "$child"; return; }
    sleep 0.02
  done
  echo "$1"
}

pick() { local choices=("$@"); echo "${choices[RANDOM % ${#choices[@]}]}"; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }'; }

# Transfers the round's calculators reported as begun so far.
begun() { cat "$round"/calculator*.out 2>/dev/null | grep -c ': sending '; }

# Starts a calculator for the transfers left in the round ($1 of them).
startCalculator() {
  local left=$1 options=(--count "$1" --layers "$layers" --interval "$interval")
  ((calculators++))
  # Only the round's first transfer is ever cut.
  if ((calculators == 1 && RANDOM % 3 == 0)); then
    options+=(--stop-after $((3 + RANDOM % 3000)))
    ((cut++))
  fi
  timeout 600 "$calculator" --cable "$round/cable" "${options[@]}" \
    >"$round/calculator$calculators.out" 2>"$round/calculator$calculators.err" &
  calculatorLimit=$!
  calculatorPid=$(toolOf "$calculatorLimit")
  pids+=("$calculatorPid" "$calculatorLimit")
}

for ((r = 1; r <= rounds; r++)); do
  round=$work/round$r
  mkdir "$round"
  layers=$(pick 1 1 2 3)  # mostly short transfers, so that a round stays short
  roundStops=$stops roundLongStops=$longStops roundKills=$kills roundHogs=$hogs
  interval=$(pick 0 0 0.3 1)
  record=$(pick yes yes no)
  if [ "$record" = yes ]; then output=(--record "$round/r.gif"); ((recorded++)); else output=("$round/p{}.bmp"); fi
  timeout 900 "$capture" --virtual-cable "$round/cable" --count $count --wait 800 "${output[@]}" \
    >"$round/capture.out" 2>"$round/capture.err" &
  captureLimit=$!
  capturePid=$(toolOf "$captureLimit")
  pids=("$capturePid" "$captureLimit")
  calculators=0
  startCalculator $count

  # Faults until the calm tail begins.
  while (($(begun) < count - calmTail)); do
    if ! kill -0 "$calculatorPid" 2>/dev/null; then
      # A calculator killed earlier was started again with what was left; this one
      # ended on its own.
      break
    fi
    sleep "$(seconds $((200 + RANDOM % 3000)))"
    case $((RANDOM % 8)) in
      0 | 1 | 2)
        victim=$(pick "$capturePid" "$calculatorPid")
        kill -STOP "$victim" 2>/dev/null && ((stops++))
        sleep "$(seconds $((100 + RANDOM % 2400)))"
        kill -CONT "$victim" 2>/dev/null
        ;;
      3)
        # Longer than the calculator waits for the first answer.
        kill -STOP "$capturePid" 2>/dev/null && ((longStops++))
        sleep "$(seconds $((10500 + RANDOM % 3000)))"
        kill -CONT "$capturePid" 2>/dev/null
        ;;
      4 | 5)
        # In the middle of whatever step it is at; a new one takes its place
        # for the transfers left, the one cut off counted as begun.
        if kill -KILL "$calculatorPid" 2>/dev/null; then
          wait "$calculatorLimit" 2>/dev/null
          ((kills++))
          left=$((count - $(begun)))
          ((left > 0)) && startCalculator $left
        fi
        ;;
      *)
        timeout "$(seconds $((1000 + RANDOM % 5000)))" sh -c 'while :; do :; done' &
        pids+=($!)
        ((hogs++))
        ;;
    esac
  done
  wait "$calculatorLimit"
  # The last picture has had time to be saved; a recording ends cleanly on SIGINT.
  for ((i = 0; i < 20; i++)); do kill -0 "$capturePid" 2>/dev/null || break; sleep 0.5; done
  kill -INT "$capturePid" 2>/dev/null
  wait "$captureLimit"
  wait 2>/dev/null  # the hogs, bounded by their time limits

  roundSent=$(cat "$round"/calculator*.out | grep -c ': sent$')
  roundTimeOuts=$(cat "$round"/calculator*.out | grep -c 'time-out after')
  # The round's last transfer, sent after calm ones before it, left
  # unanswered for 10 s while the capture still ran: a PC that had recovered
  # from the faults would have answered it.
  last=$round/calculator$calculators.out
  calmHung=$(grep -cE '^Picture ([0-9]+) of \1: time-out after 0 of .* within 10 s' "$last")
  roundNoPc=$(cat "$round"/calculator*.out | grep -c 'no PC is attached')
  roundErrors=$(grep -c 'Error recieving picture' "$round/capture.err")
  ((sent += roundSent, timeOuts += roundTimeOuts, errors += roundErrors, noPc += roundNoPc))
  ((totalBegun += $(begun)))
  verdict=ok
  if ((calmHung > 0)); then
    ((hungRounds++))
    verdict=HUNG
  fi
  ((roundNoPc > 0)) && verdict="$verdict, the capture had ended early"
  if [ "$record" = no ]; then
    for picture in "$round"/p*.bmp; do
      [ -e "$picture" ] || continue
      ((saved++))
      if cmp -s "$picture" "$work/expected$layers.bmp"; then ((exact++)); else
        ((wrong++))
        verdict="$verdict, $(basename "$picture") WRONG"
      fi
    done
  fi
  echo "round $r: --layers $layers --interval $interval $([ "$record" = yes ] && echo --record):" \
    "$((stops - roundStops)) SIGSTOPs, $((longStops - roundLongStops)) long ones of the capture," \
    "$((kills - roundKills)) calculators killed, $((hogs - roundHogs)) hogs; sent $roundSent," \
    "calculator time-outs $roundTimeOuts, capture errors $roundErrors: $verdict"
  if [ "$verdict" != ok ]; then
    mkdir -p "$build/stress-failures" && cp -r "$round" "$build/stress-failures/round$r"
    sed 's/^/    /' "$round"/calculator*.out "$round/capture.err"
  fi
done

echo "rounds $rounds ($recorded recorded), transfers begun $totalBegun (sent whole $sent," \
  "given up by the calculator $timeOuts, the rest cut by SIGKILL), capture errors $errors; faults: $stops SIGSTOPs," \
  "$longStops capture stops over 10 s, $kills calculators killed mid-transfer, $hogs CPU hogs," \
  "$cut cut first transfers; BMPs saved $saved, pixel-exact $exact, wrong $wrong;" \
  "rounds hung $hungRounds, time-outs with no PC attached $noPc"
((hungRounds == 0 && wrong == 0))
