#!/usr/bin/env bash
# Registers the in-process servers that are built, then starts Viewer.
set -euo pipefail
BIN="$(cd "$1" && pwd)"
for lib in "$BIN"/libRivuz.so "$BIN"/libOrvanta.so; do
  if [[ -f "$lib" && -x "$BIN/regsvr" ]]; then
    "$BIN/regsvr" "$lib" || echo "warning: could not register $lib" >&2
  fi
done
if [[ -x "$BIN/Viewer" ]]; then
  exec "$BIN/Viewer"
fi
echo "Viewer was not built in $BIN" >&2
exit 1
