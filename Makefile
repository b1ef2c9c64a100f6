# The two commands of the README: `make run` and `make test`.
BUILD      := build
BUILD_ASAN := build-asan
BUILD_RELEASE := build-release
BUILD_FUZZ := build-fuzz
FUZZ_SECONDS ?= 300
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps build build-asan build-fuzz run test unit e2e kill fuzz bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

# libFuzzer targets (fuzz/) under ASan and UBSan; clang only.
build-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_FUZZ=ON >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)

# The logger runs in a scratch folder, never in the source tree.
run: build
	@mkdir -p run
	@cd run && ../$(BUILD)/logger $(ARGS)

unit: build
	@ctest --test-dir $(BUILD) -L unit --output-on-failure -j $(JOBS)

e2e: build
	@ctest --test-dir $(BUILD) -L e2e --output-on-failure -j $(JOBS)

# The kill test runs 200 rounds here; `make kill` runs 2000. clang-tidy takes
# fuzz/ from the fuzz build, the one that compiles it.
test: build build-asan build-fuzz
	@scripts/static-checks $(BUILD) $(BUILD_FUZZ)
	@TARVIK_KILL_ROUNDS=200 ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD_ASAN) -L 'unit|soak' --output-on-failure -j $(JOBS)
	@scripts/run-fuzzers 20

fuzz: build-fuzz
	@scripts/run-fuzzers $(FUZZ_SECONDS)

# Figures are measured on an optimised build.
kill: build
	@TARVIK_KILL_ROUNDS=2000 ctest --test-dir $(BUILD) -R KillTest --output-on-failure

bench: deps
	@cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=ON >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)
	@TARVIK_BUILD=$(CURDIR)/$(BUILD_RELEASE) bench/run

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_RELEASE) $(BUILD_FUZZ)
