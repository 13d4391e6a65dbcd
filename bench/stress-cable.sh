#!/bin/bash
# A stress run of lumigrab-capture and virtual-ti92 on a virtual cable: round
# after round of back-to-back transfers with faults at random moments (a cut
# first transfer, either end stopped with SIGSTOP for up to 2.5 s, CPU-bound
# processes beside them), each round ending with transfers sent in calm.
# It looks for two things:
#   - a hang: the round's last transfer, sent after calm ones, never answered
#     ("the PC did not answer within 10 s"), as after a failed transfer the
#     capture once stopped answering altogether;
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
sent=0 timeOuts=0 hungRounds=0 saved=0 exact=0 wrong=0 errors=0 stops=0 hogs=0 cut=0

pick() { local choices=("$@"); echo "${choices[RANDOM % ${#choices[@]}]}"; }
seconds() { awk -v ms="$1" 'BEGIN { printf "%.3f", ms / 1000 }'; }

# Transfers virtual-ti92 reported as begun so far in this round.
begun() { grep -c ': sending ' "$round/calculator.out" 2>/dev/null; }

for ((r = 1; r <= rounds; r++)); do
  round=$work/round$r
  mkdir "$round"
  layers=$(pick 1 1 2 3)  # mostly short transfers, so that a round stays short
  roundStops=$stops roundHogs=$hogs
  interval=$(pick 0 0 0.3 1)
  record=$(pick yes no)
  options=(--count $count --layers "$layers" --interval "$interval")
  if ((RANDOM % 3 == 0)); then
    options+=(--stop-after $((3 + RANDOM % 3000)))
    ((cut++))
  fi
  if [ "$record" = yes ]; then output=(--record "$round/r.gif"); else output=("$round/p{}.bmp"); fi
  timeout 600 "$capture" --virtual-cable "$round/cable" --count $count --wait 500 "${output[@]}" \
    >"$round/capture.out" 2>"$round/capture.err" &
  capturePid=$!
  timeout 600 "$calculator" --cable "$round/cable" "${options[@]}" \
    >"$round/calculator.out" 2>"$round/calculator.err" &
  calculatorPid=$!
  pids=("$capturePid" "$calculatorPid")

  # Faults until the calm tail begins.
  while kill -0 "$calculatorPid" 2>/dev/null && (($(begun) < count - calmTail)); do
    sleep "$(seconds $((200 + RANDOM % 3000)))"
    case $((RANDOM % 3)) in
      0 | 1)
        victim=$(pick "$capturePid" "$calculatorPid")
        kill -STOP "$victim" 2>/dev/null && ((stops++))
        sleep "$(seconds $((100 + RANDOM % 2400)))"
        kill -CONT "$victim" 2>/dev/null
        ;;
      2)
        timeout "$(seconds $((1000 + RANDOM % 5000)))" sh -c 'while :; do :; done' &
        pids+=($!)
        ((hogs++))
        ;;
    esac
  done
  wait "$calculatorPid"
  # The last picture has had time to be saved; a recording ends cleanly on SIGINT.
  for ((i = 0; i < 20; i++)); do kill -0 "$capturePid" 2>/dev/null || break; sleep 0.5; done
  kill -INT "$capturePid" 2>/dev/null
  wait "$capturePid"
  wait 2>/dev/null  # the hogs, bounded by their time limits

  roundSent=$(grep -c ': sent$' "$round/calculator.out")
  roundTimeOuts=$(grep -c 'time-out after' "$round/calculator.out")
  # The last transfer, sent after the calm ones before it, left unanswered
  # for 10 s: a PC that had recovered from the faults would have answered it.
  calmHung=$(grep -c "^Picture $count of $count: time-out after 0 of .* within 10 s" \
    "$round/calculator.out")
  roundErrors=$(grep -c 'Error recieving picture' "$round/capture.err")
  ((sent += roundSent, timeOuts += roundTimeOuts, errors += roundErrors))
  verdict=ok
  if ((calmHung > 0)); then
    ((hungRounds++))
    verdict=HUNG
  fi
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
  echo "round $r: ${options[*]} $([ "$record" = yes ] && echo --record):" \
    "$((stops - roundStops)) SIGSTOPs, $((hogs - roundHogs)) hogs; sent $roundSent," \
    "calculator time-outs $roundTimeOuts, capture errors $roundErrors: $verdict"
  if [ "$verdict" != ok ]; then
    mkdir -p "$build/stress-failures" && cp -r "$round" "$build/stress-failures/round$r"
    sed 's/^/    /' "$round/calculator.out" "$round/capture.err"
  fi
done

echo "rounds $rounds, transfers begun $((rounds * count)) (sent whole $sent, given up by the" \
  "calculator $timeOuts), capture errors $errors; faults: $stops SIGSTOPs, $hogs CPU hogs," \
  "$cut cut first transfers; BMPs saved $saved, pixel-exact $exact, wrong $wrong;" \
  "rounds hung $hungRounds"
((hungRounds == 0 && wrong == 0))
