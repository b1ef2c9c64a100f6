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
# Which packages `deps` installs (scripts/install-deps run|deb|test): `make run`
# and `make install` the programs' set, `make deb` that and Debian's packaging
# tools, the rest the test set too; SKIP_DEPS=1 leaves it out (`make test`
# installs once, then calls the steps).
DEPS_SET   ?= test
SKIP_DEPS  ?=
# The programs the README names; `make run` builds these alone.
PROGRAMS   := logger evaluator exporter

# ccache where it is installed, with paths taken relative to the tree so that
# another clone of it hits the same cache. Looked up when a build configures,
# after deps has installed it.
CCACHE = $$(command -v ccache >/dev/null 2>&1 && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache \
           -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# cmake's make runs under this one: its progress lines, without a line for
# every folder it enters and leaves.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build build-asan build-fuzz programs run test unit e2e kill fuzz bench install uninstall \
        deb package-test clean

all: build

deps:
	@[ -n "$(SKIP_DEPS)" ] || scripts/install-deps $(DEPS_SET)

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_WERROR=ON -DTARVIK_TESTS=ON $(CCACHE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The three programs alone. A build folder configured already keeps its
# settings (with the tests, after `make test`), and only the programs are built.
programs: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_WERROR=ON -DTARVIK_TESTS=OFF $(CCACHE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

build-asan: deps
	@cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_BENCH=OFF $(CCACHE) >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

# libFuzzer targets (fuzz/) under ASan and UBSan; clang only.
build-fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_FUZZ=ON $(CCACHE) >/dev/null
	@cmake --build $(BUILD_FUZZ) -j $(JOBS)

# The logger runs in a scratch folder, never in the source tree; the country
# file is there, so that the evaluator and the exporter work on its contests.
run: DEPS_SET = run
run: programs
	@mkdir -p run
	@[ -f run/laender.dat ] || cp data/laender.dat run/
	@cd run && ../$(BUILD)/logger $(ARGS)

unit: build
	@ctest --test-dir $(BUILD) -L unit --output-on-failure -j $(JOBS)

e2e: build
	@ctest --test-dir $(BUILD) -L e2e --output-on-failure -j $(JOBS)

# Every build, test and check, side by side where they can (scripts/test-all),
# with the time of each step at the end. The kill test runs 200 rounds here;
# `make kill` runs 2000.
test: deps
	@JOBS=$(JOBS) PACKAGE_TEST=$(PACKAGE_TEST) MAKE="$(MAKE)" scripts/test-all

fuzz: build-fuzz
	@scripts/run-fuzzers $(FUZZ_SECONDS)

# Figures are measured on an optimised build.
kill: build
	@TARVIK_KILL_ROUNDS=2000 ctest --test-dir $(BUILD) -R KillTest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=ON >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS)
	@TARVIK_BUILD=$(CURDIR)/$(BUILD_RELEASE) bench/run

# An optimised build of the programs alone, installed as tarvik-NAME under
# PREFIX (compiled in: the installed programs find their data there), DESTDIR
# in front for a staged install.
install: DEPS_SET = run
install: deps
	@cmake -S . -B $(BUILD_INSTALL) -DCMAKE_BUILD_TYPE=Release -DTARVIK_WERROR=OFF -DTARVIK_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CCACHE) >/dev/null
	@cmake --build $(BUILD_INSTALL) -j $(JOBS) --target tarvik_installable
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD_INSTALL)

uninstall:
	@test -f $(BUILD_INSTALL)/install_manifest.txt || { echo "Nichts installiert (kein $(BUILD_INSTALL)/install_manifest.txt)" >&2; exit 1; }
	@xargs -d '\n' rm -fv < $(BUILD_INSTALL)/install_manifest.txt
	@rmdir -v $(DESTDIR)$(PREFIX)/share/tarvik $(DESTDIR)$(PREFIX)/share/doc/tarvik 2>/dev/null || true

# The Debian package, built with Debian's compiler flags for /usr; every file
# in it dated by the changelog's last entry, so that two builds of one source
# give the same package. It installs no package of the tests.
deb: DEPS_SET = deb
deb: deps
	@cmake -S . -B $(BUILD_DEB) -DCMAKE_BUILD_TYPE=None -DTARVIK_WERROR=OFF -DTARVIK_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr $(CCACHE) \
	  -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(BUILD_DEB) -j $(JOBS) --target tarvik_installable
	@rm -f $(BUILD_DEB)/*.deb
	@cd $(BUILD_DEB) && \
	  SOURCE_DATE_EPOCH=$${SOURCE_DATE_EPOCH:-$$(dpkg-parsechangelog -l $(CURDIR)/docs/debian/changelog -STimestamp)} \
	  cpack -G DEB >/dev/null
	@ls $(BUILD_DEB)/*.deb

# The package in a fresh Debian root, lintian, `make deb` in that root, and a
# PREFIX install.
package-test: deb
	@[ -n "$(SKIP_DEPS)" ] || scripts/install-deps test
	@JOBS=$(JOBS) tests/install/package-test $(BUILD_DEB)/*.deb $(BUILD_DEB)/evaluator

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_RELEASE) $(BUILD_FUZZ) $(BUILD_INSTALL) $(BUILD_DEB) build-package-test
