#!/bin/bash
# Builds the thread-heavy test programs with ThreadSanitizer and runs them; not part of
# `make test`. Usage: scripts/tsan.sh [build folder] (default build-tsan).
#
# Qt itself is not instrumented: its own hand-offs between threads (posted events, the thread
# pool's queue, QMutex and QWaitCondition inside Qt) are invisible to the sanitizer and show up as
# races on Qt's or our data that it cannot order. Those reports name only Qt frames at the top,
# or a posted functor; the summary at the end counts the reports whose first frame is in this
# project's code separately, and that count is the one that must be 0.
set -u
cd "$(dirname "$0")/.."
BUILD=${1:-build-tsan}
JOBS=${JOBS:-3}
PROGRAMS=(win_tests shell_tests listview_tests thumbnails_tests viewer_preview_tests viewer_convert_tests com_tests)

bash scripts/install-deps.sh || exit 1
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE_THREADS=ON -DKV_BUILD_TESTS=ON || exit 1
fi
# Only the programs that exist in this tree (names may move with the tree).
targets=()
for program in "${PROGRAMS[@]}"; do
  if ninja -C "$BUILD" -t targets all 2>/dev/null | grep -q "^$program:"; then targets+=("$program"); fi
done
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}" || exit 1

LOGS="$BUILD/tsan-logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 log_path=$PWD/$LOGS/report"
status=0
for program in "${targets[@]}"; do
  echo "== $program"
  # ctest gives each program the environment its tests expect.
  (cd "$BUILD" && ctest -R "^$program\$" --output-on-failure --timeout 1800) || status=1
done

# Each report is classified by its first stack frame: in this tree (ours) or not (Qt, the system).
counts=$(cat "$LOGS"/report* 2>/dev/null | awk -v tree="$PWD/" '
  /^WARNING: ThreadSanitizer/ { pending = 1; next }
  pending && /^    #0 / { if (index($0, tree)) ours++; else other++; pending = 0 }
  END { print ours + 0, other + 0 }')
read -r ours other <<<"$counts"
echo "ThreadSanitizer reports: $ours with this project's code on top, $other inside Qt or the system (logs: $LOGS)"
[ "$ours" -eq 0 ] || status=1
exit $status
