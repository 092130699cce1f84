#!/usr/bin/env bash
# Runs every benchmark program built into <build>/bench-bin, one after another.
set -uo pipefail
BIN="$1/bench-bin"
status=0
shopt -s nullglob
for b in "$BIN"/*; do
  [[ -x "$b" && -f "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status
