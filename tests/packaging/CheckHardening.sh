#!/bin/sh
# Holds one program to the protections dpkg-buildflags' hardening=+all gives
# on Debian 12, as hardening-check reads them from the binary: position-
# independent, stack protector, fortified buffer functions, read-only
# relocations and immediate binding (full RELRO). Stack clash and control-flow
# protection, which hardening-check also reports, come with later releases'
# flags and are not asked for here. A program that calls no checkable function
# with a size the compiler knows has nothing to fortify; that answer is taken
# only for a program whose lintian override (OVERRIDES, the package's) says so.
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
    "Read-only relocations" "Immediate binding"; do
  line=$(echo "$report" | grep -F " $protection: ") || line="$protection: not reported"
  case $line in
    *": yes"*) ;;
    *"Fortify Source functions: no, only unprotected functions found!"*)
      [ "$nothing_to_fortify" = yes ] || { echo "$program: $line" >&2; missing=$((missing + 1)); } ;;
    *) echo "$program: $line" >&2; missing=$((missing + 1)) ;;
  esac
done
[ "$missing" -eq 0 ]
