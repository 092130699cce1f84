#!/usr/bin/env bash
# Registers the in-process servers that are built, then starts Viewer.
set -euo pipefail
# Without a display Qt aborts deep inside its platform plugin with a misleading hint; say what
# is missing before registering or starting anything.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "make run needs a graphical display (X11 or Wayland), and neither DISPLAY nor" \
       "WAYLAND_DISPLAY is set. Run it from a desktop session; 'make test' runs without one." >&2
  exit 1
fi
BIN="$(cd "$1" && pwd)"
# The servers are Rivuz.so and Orvanta.so in the program folder (lib*.so while a target still
# carries CMake's default prefix).
for lib in "$BIN"/Rivuz.so "$BIN"/Orvanta.so "$BIN"/libRivuz.so "$BIN"/libOrvanta.so; do
  if [[ -f "$lib" && -x "$BIN/regsvr" ]]; then
    "$BIN/regsvr" "$lib" || echo "warning: could not register $lib" >&2
  fi
done
if [[ -x "$BIN/Viewer" ]]; then
  exec "$BIN/Viewer"
fi
echo "Viewer was not built in $BIN" >&2
exit 1
