#!/bin/bash
# Builds the thread-heavy test programs with ThreadSanitizer and runs them; not part of
# `make test`. Usage: scripts/tsan.sh [build folder] (default build-tsan); PROGRAMS="a b" picks
# some of the programs.
#
# Qt itself is not instrumented: its own hand-offs between threads (posted events, the thread
# pool's queue, QMutex and QWaitCondition, which wait on futexes) are invisible to the sanitizer,
# which then reports races on data that Qt did order. Those reports have Qt frames on their
# stacks; the summary at the end counts them apart from the reports in this project's own code,
# and that count is the one that must be 0.
set -u
cd "$(dirname "$0")/.."
BUILD=${1:-build-tsan}
JOBS=${JOBS:-3}
read -r -a PROGRAMS <<<"${PROGRAMS:-win_tests shell_tests listview_tests thumbnails_tests viewer_preview_tests viewer_convert_tests com_tests}"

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
export TSAN_OPTIONS="halt_on_error=0 exitcode=0 second_deadlock_stack=1 history_size=4 log_path=$PWD/$LOGS/report suppressions=$PWD/tests/tsan.supp"
status=0
for program in "${targets[@]}"; do
  echo "== $program"
  # ctest gives each program the environment its tests expect.
  (cd "$BUILD" && ctest -R "^$program\$" --output-on-failure --timeout 1800) || status=1
done

# Each report is classified by its stacks: one with a frame inside Qt's libraries (an event
# posted and delivered, a thread pool's task, a QThread started or waited for), in Qt's mutex
# annotations (its inline lock is annotated, its out-of-line paths are not, so a QMutex can look
# locked twice) or inside the dynamic loader (whose own lock is not seen either) is a hand-off
# the sanitizer cannot see through; one without is this project's own (must be 0). Data guarded only by a Qt mutex (the
# registry store's) is ordered by that mutex all the same, but counts as ours: read those, and
# name in tests/tsan.supp only an access proved to be under that mutex.
counts=$(cat "$LOGS"/report* 2>/dev/null | awk '
  function close_report() { if (report != "") { if (report ~ /libQt6|ld-linux|QtTsan::/) qt++; else ours++ } report = "" }
  /^WARNING: ThreadSanitizer/ { close_report(); report = $0 "\n"; next }
  /^SUMMARY: ThreadSanitizer/ { close_report(); next }
  { if (report != "") report = report $0 "\n" }
  END { close_report(); print ours + 0, qt + 0 }')
read -r ours qt <<<"$counts"
echo "ThreadSanitizer reports: $ours in this project's own code, $qt through Qt's or the loader's hand-offs (logs: $LOGS)"
[ "$ours" -eq 0 ] || status=1
exit $status
