#!/bin/sh
# Holds one program to every protection hardening-check reads from a binary
# on Debian 12: position-independent, stack protector, fortified buffer
# functions, read-only relocations and immediate binding (full RELRO), and
# control-flow integrity, which the build adds beside dpkg-buildflags' own.
# Stack clash protection is built in too, but hardening-check sees it only in
# a function whose frame is over a page, so its "unknown" (no such function)
# passes, as hardening-check itself passes it. A program that calls no
# checkable function with a size the compiler knows has nothing to fortify;
# that answer is taken only for a program whose lintian override (OVERRIDES,
# the package's) says so.
# Usage: CheckHardening.sh PROGRAM OVERRIDES
set -eu
program=$1
overrides=$2
nothing_to_fortify=no
grep -qF "hardening-no-fortify-functions [usr/bin/$(basename "$program")]" "$overrides" &&
  nothing_to_fortify=yes
report=$(hardening-check "$program" 2>&1) || true
missing=0
for protection in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding" "Control flow integrity" "Stack clash protection"; do
  line=$(echo "$report" | grep -F " $protection: ") || line="$protection: not reported"
  case $line in
    *": yes"*) ;;
    *"Fortify Source functions: no, only unprotected functions found!"*)
      [ "$nothing_to_fortify" = yes ] || { echo "$program: $line" >&2; missing=$((missing + 1)); } ;;
    *"Stack clash protection: unknown, no -fstack-clash-protection instructions found"*) ;;
    *) echo "$program: $line" >&2; missing=$((missing + 1)) ;;
  esac
done
[ "$missing" -eq 0 ]
