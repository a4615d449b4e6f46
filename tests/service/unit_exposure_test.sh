#!/bin/sh
# The service unit read as systemd reads it, offline: its overall exposure
# by systemd-analyze security must be at most MAX, and systemd must accept
# every line of it (a misspelt or malformed setting is ignored with a
# warning, so the sandbox would silently be weaker than written).
# Exits 77 (skipped) where systemd-analyze cannot assess a file offline.
#
# Usage: unit_exposure_test.sh UNIT MAX
set -u
[ $# -eq 2 ] || { echo "usage: unit_exposure_test.sh UNIT MAX" >&2; exit 2; }
unit=$1
max=$2
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "skipped: no systemd-analyze (Debian systemd)"
  exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dix-unit-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
systemd-analyze security --offline=true --no-pager "$unit" >"$scratch/out" 2>"$scratch/err"
status=$?
if grep -q "unrecognized option\|Unknown command verb" "$scratch/err"; then
  echo "skipped: this systemd-analyze has no security --offline"
  exit 77
fi
cat "$scratch/out"
score=$(sed -n 's/^→ Overall exposure level for [^:]*: \([0-9.]*\) .*/\1/p' "$scratch/out")
if [ -z "$score" ]; then
  cat "$scratch/err" >&2
  echo "FAIL systemd-analyze gave no exposure level for $unit (status $status)" >&2
  exit 1
fi
failed=0
if [ -s "$scratch/err" ]; then
  cat "$scratch/err" >&2
  echo "FAIL systemd ignores or rejects settings of $unit (above)" >&2
  failed=1
fi
if awk -v score="$score" -v max="$max" 'BEGIN { exit !(score > max) }'; then
  echo "FAIL exposure $score is above $max" >&2
  failed=1
else
  echo "ok   exposure $score, at most $max"
fi
exit $failed
