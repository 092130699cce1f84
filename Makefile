# The two commands: `make run` and `make test`. `make bench` runs the benchmarks, `make fuzz` the fuzzer.
JOBS ?= $(shell nproc)
# Let ccache share objects between checkouts (CI builds a fresh clone elsewhere).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
SHIPPED_TEST_BUILD_DIR ?= build-shipped
BENCH_BUILD_DIR ?= build-bench
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 1000
# The configuration users run: `make build` and `make run`, and the tests of what ships. The test
# switch adds test programs only; it changes no flag or link of the programs.
SHIPPED_CONFIG := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: install build run test test-sanitized test-shipped bench fuzz clean

install:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) $(SHIPPED_CONFIG) -DKV_BUILD_TESTS=OFF

build: install $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)/bin

$(TEST_BUILD_DIR)/build.ninja:
	cmake -S . -B $(TEST_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON

$(SHIPPED_TEST_BUILD_DIR)/build.ninja:
	cmake -S . -B $(SHIPPED_TEST_BUILD_DIR) $(SHIPPED_CONFIG) -DKV_BUILD_TESTS=ON

# Every test twice: with the sanitizers, and against the programs as users run them (a link
# that drops a library, say, shows only there). Both trees run whatever the other gave, and the
# result of each is told at the end.
test: install
	@sanitized=passed; shipped=passed; \
	$(MAKE) test-sanitized || sanitized=FAILED; \
	$(MAKE) test-shipped || shipped=FAILED; \
	echo "make test: sanitizer tree ($(TEST_BUILD_DIR)) $$sanitized, shipped tree ($(SHIPPED_TEST_BUILD_DIR)) $$shipped"; \
	[ $$sanitized = passed ] && [ $$shipped = passed ]

test-sanitized: $(TEST_BUILD_DIR)/build.ninja
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)
	cd $(TEST_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-shipped: $(SHIPPED_TEST_BUILD_DIR)/build.ninja
	cmake --build $(SHIPPED_TEST_BUILD_DIR) -j $(JOBS)
	cd $(SHIPPED_TEST_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

$(BENCH_BUILD_DIR)/build.ninja:
	cmake -S . -B $(BENCH_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=ON

bench:
	@bash scripts/install-deps.sh --bench
	$(MAKE) $(BENCH_BUILD_DIR)/build.ninja
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS)
	@bash scripts/bench.sh $(BENCH_BUILD_DIR)

# The JPEG guard's differential fuzzer against libjpeg, built with clang's libFuzzer, for
# FUZZ_SECONDS; its corpus grows in the build tree from the seeds, and a failing input is left there.
fuzz:
	@bash scripts/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S platform/graphics/fuzz -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD_DIR)
	mkdir -p $(FUZZ_BUILD_DIR)/corpus
	$(FUZZ_BUILD_DIR)/jpeg_stream_guard_fuzzer -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
	  -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD_DIR)/ \
	  $(FUZZ_BUILD_DIR)/corpus platform/graphics/fuzz/seeds

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(SHIPPED_TEST_BUILD_DIR) $(BENCH_BUILD_DIR) $(FUZZ_BUILD_DIR)
