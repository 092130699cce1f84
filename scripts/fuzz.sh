#!/bin/bash
# Builds the libFuzzer targets with clang, ASan and UBSan in build-fuzz, and runs the GIF fuzzer
# from the tests' hostile GIFs for SECONDS (default 1000); not part of `make test`.
# Usage: scripts/fuzz.sh [seconds]. The corpus it grows stays in build-fuzz/fuzz/gif-corpus.
# It also builds gif_lzw_fuzzer (the LZW decoder alone on raw code streams), run by hand.
set -u
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-fuzz}
RUN_SECONDS=${1:-1000}
if [ ! -f "$BUILD/build.ninja" ]; then
  # Every library the targets link is instrumented for coverage, so the fuzzer sees its branches.
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=ON \
    -DKV_FUZZ=ON -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link || exit 1
fi
cmake --build "$BUILD" -j "${JOBS:-3}" --target gif_fuzzer gif_lzw_fuzzer gif_fuzz_seeds || exit 1
SEEDS="$BUILD/fuzz/gif-seeds"
CORPUS="$BUILD/fuzz/gif-corpus"
mkdir -p "$SEEDS" "$CORPUS"
"$BUILD/fuzz-bin/gif_fuzz_seeds" "$SEEDS" || exit 1
exec "$BUILD/fuzz-bin/gif_fuzzer" -max_total_time="$RUN_SECONDS" -rss_limit_mb=2048 -timeout=30 \
  -artifact_prefix="$BUILD/fuzz/" -print_final_stats=1 "$CORPUS" "$SEEDS"
