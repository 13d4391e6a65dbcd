#!/bin/sh
# Makes docs/window.png: the window, started from the demo as a
# TI-84 Plus CE, after F5 has brought its colour screen. Needs Xvfb,
# xdotool, xwd (x11-apps) and netpbm; run from the top folder after a build.
set -eu
program=${1:-build/app/lumigrab}
out=${2:-docs/window.png}
home=$(mktemp -d)
trap 'kill "$app" "$xvfb" 2>/dev/null || true; rm -rf "$home"' EXIT
Xvfb :77 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:77
for i in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$home/config"
printf '[Settings]\nLPT=1\nZoom=1\n' > "$home/config/Lumigrab.ini"
XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=xcb "$program" --demo --model ti84plusce &
app=$!
window=$(xdotool search --sync --onlyvisible --pid "$app" | head -n 1)
# F5 until the calculator's 320 x 240 screen has grown the window (a press
# that comes while a grey transfer of the demo runs is dropped).
for i in $(seq 60); do
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers F5
  sleep 0.5
  width=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p')
  [ "$width" -gt 240 ] && break
done
sleep 1  # the window's new size painted
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng > "$out"
echo "wrote $out"
