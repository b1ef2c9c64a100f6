# The two commands of the README: `make run` and `make test`.
BUILD      := build
BUILD_ASAN := build-asan
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps build build-asan run test unit e2e bench clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_WERROR=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

# The logger runs in a scratch folder, never in the source tree.
run: build
	@mkdir -p run
	@cd run && ../$(BUILD)/logger $(ARGS)

unit: build
	@ctest --test-dir $(BUILD) -L unit --output-on-failure -j $(JOBS)

e2e: build
	@ctest --test-dir $(BUILD) -L e2e --output-on-failure -j $(JOBS)

test: build build-asan
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD_ASAN) -L 'unit|soak' --output-on-failure -j $(JOBS)

bench: build
	@bench/run

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)
