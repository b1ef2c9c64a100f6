# The two commands of the README: `make run` and `make test`.
BUILD      := build
BUILD_ASAN := build-asan
BUILD_RELEASE := build-release
BUILD_FUZZ := build-fuzz
BUILD_INSTALL := build-install
BUILD_DEB  := build-deb
PREFIX     ?= /usr/local
DESTDIR    ?=
# `make test` runs the package test where debootstrap is at hand (checked when
# the tests run, after install-deps) and it runs as root (chroot);
# PACKAGE_TEST=no leaves it out.
PACKAGE_TEST ?= auto
FUZZ_SECONDS ?= 300
JOBS       ?= $(shell nproc)
ARGS       ?=

.PHONY: all deps build build-asan build-fuzz run test unit e2e kill fuzz bench install uninstall deb \
        package-test clean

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
	@if [ "$(PACKAGE_TEST)" = auto ] && [ "$$(id -u)" -eq 0 ] && command -v debootstrap >/dev/null 2>&1; then \
	  $(MAKE) --no-print-directory package-test; fi

fuzz: build-fuzz
	@scripts/run-fuzzers $(FUZZ_SECONDS)

# Figures are measured on an optimised build.
kill: build
	@TARVIK_KILL_ROUNDS=2000 ctest --test-dir $(BUILD) -R KillTest --output-on-failure

bench: deps
	@cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=ON >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)
	@TARVIK_BUILD=$(CURDIR)/$(BUILD_RELEASE) bench/run

# An optimised build of the programs alone, installed as tarvik-NAME under
# PREFIX (compiled in: the installed programs find their data there), DESTDIR
# in front for a staged install.
install: deps
	@cmake -S . -B $(BUILD_INSTALL) -DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=OFF -DTARVIK_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD_INSTALL) -j $(JOBS) --target tarvik_installable
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD_INSTALL)

uninstall:
	@test -f $(BUILD_INSTALL)/install_manifest.txt || { echo "Nichts installiert (kein $(BUILD_INSTALL)/install_manifest.txt)" >&2; exit 1; }
	@xargs -d '\n' rm -fv < $(BUILD_INSTALL)/install_manifest.txt
	@rmdir -v $(DESTDIR)$(PREFIX)/share/tarvik $(DESTDIR)$(PREFIX)/share/doc/tarvik 2>/dev/null || true

# The Debian package, built with Debian's compiler flags for /usr.
deb: deps
	@cmake -S . -B $(BUILD_DEB) -DCMAKE_BUILD_TYPE=None -DTARVIK_WERROR=OFF -DTARVIK_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(BUILD_DEB) -j $(JOBS) --target tarvik_installable
	@rm -f $(BUILD_DEB)/*.deb
	@cd $(BUILD_DEB) && cpack -G DEB >/dev/null
	@ls $(BUILD_DEB)/*.deb

# The package in a fresh Debian root, lintian, and a PREFIX install.
package-test: deb
	@tests/install/package-test $(BUILD_DEB)/*.deb $(BUILD_DEB)/evaluator

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_RELEASE) $(BUILD_FUZZ) $(BUILD_INSTALL) $(BUILD_DEB)
