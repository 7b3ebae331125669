# make run: install what building and running needs, build the program, start it.
# make test: install the rest too, build the program and what the tests run,
# then every test (make bench builds the benchmarks).
BUILD ?= build
PACKAGE_BUILD ?= build-package
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# ctest's slots are quarter cores (BRINDELL_TEST_CORE in CMakeLists.txt): a
# window test that waits on the real clock takes one, a test that computes four.
TEST_SLOTS = $(shell echo $$((4 * $(JOBS))))

SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WEB_BUILD ?= build-web
WEB_SITE ?= $(WEB_BUILD)/site
WEB_PORT ?= 8000
WINDOWS_BUILD ?= build-windows
# Debian's emscripten finds its own JavaScript modules there.
EMSDK_NODE_PATH ?= /usr/share/nodejs

.PHONY: all deps run-deps configure run-configure build run test test-sanitize fuzz bench install package package-check format format-check \
        lint clean \
        web serve-web test-web windows test-windows

# CMake's builds run make within make; the folders they enter are noise.
MAKEFLAGS += --no-print-directory

all: build

# Everything the tests, the format check, the lint and the fuzz targets use.
deps:
	@scripts/install-deps test
# Only what building and running the program needs.
run-deps:
	@scripts/install-deps run

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
configure: deps
	@$(CONFIGURE)
run-configure: run-deps
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# What make install and make package put in place.
INSTALLED_TARGETS = brindell brindell-replay image_bank installed_docs

# The program and its data file (the target runnable), and no test. The
# program finds its data file beside it in the build; layouts and pictures go
# to the user's own folders, never into the build.
run: run-configure
	@cmake --build $(BUILD) -j $(JOBS) --target runnable
	$(BUILD)/brindell

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_SLOTS)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a folder of its own; the first report fails the run.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRINDELL_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(TEST_SLOTS)

# Every fuzz target for FUZZ_SECONDS each, from its seed corpus in tests/fuzz/;
# what a run finds is left in $(FUZZ_BUILD)/ as crash-* or timeout-* files.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRINDELL_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_data_file fuzz_layout_file fuzz_music fuzz_script fuzz_journal
	@failed=0; for t in data_file layout_file music script journal; do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t && cp -n tests/fuzz/corpus/$$t/* $(FUZZ_BUILD)/corpus/$$t/ 2>/dev/null; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  (cd $(FUZZ_BUILD) && ./fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	     -artifact_prefix=fuzz_$$t- corpus/$$t >fuzz_$$t.log 2>&1) || failed=1; \
	  grep -E '^(stat::number_of_executed_units|SUMMARY|.*Test unit written)' $(FUZZ_BUILD)/fuzz_$$t.log; \
	done; exit $$failed

# The site for a browser in $(WEB_SITE)/: the pages, their scripts and
# WebAssembly, and the data file, and nothing else (the build's own files are
# in $(WEB_BUILD)/cmake). The font and the data file come from the
# native build; emscripten is installed only for these targets.
web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target image_bank brindell-replay page_facts_js
	@GIFLIB_SOURCE=$(abspath $(WEB_BUILD))/giflib scripts/install-deps web
	@NODE_PATH=$(EMSDK_NODE_PATH) emcmake cmake -S . -B $(WEB_BUILD)/cmake -DCMAKE_BUILD_TYPE=Release \
	  -DBRINDELL_NATIVE_BUILD=$(CURDIR)/$(BUILD) -DBRINDELL_SITE_DIR=$(abspath $(WEB_SITE)) \
	  -DBRINDELL_GIFLIB_SOURCE=$(abspath $(WEB_BUILD))/giflib >/dev/null
	@NODE_PATH=$(EMSDK_NODE_PATH) cmake --build $(WEB_BUILD)/cmake -j $(JOBS)

serve-web: web
	node tools/web/serve.mjs --port $(WEB_PORT) $(WEB_SITE)

# The page's script modules under node (unit/), then the pages in headless
# Chromium, against the native replay tool; the whole
# run is cut off after WEB_TEST_SECONDS, each test (and each file, which node
# counts as a test too) after four minutes.
WEB_TEST_SECONDS ?= 600
test-web: web
	@GIFLIB_SOURCE=$(abspath $(WEB_BUILD))/giflib scripts/install-deps web-test
	cd tests/web && BRINDELL_SITE=$(abspath $(WEB_SITE)) BRINDELL_NATIVE=$(CURDIR)/$(BUILD) \
	  timeout --kill-after=10 $(WEB_TEST_SECONDS) node --test --test-timeout=240000 unit/*.test.mjs serve.test.mjs web.test.mjs \
	    trees.test.mjs reach.test.mjs sound.test.mjs

# Brindell for 64-bit Windows, cross-built with Debian's mingw-w64:
# brindell.exe and brindell-replay.exe (static, importing only system DLLs),
# the data file and $(WINDOWS_BUILD)/brindell-VERSION-windows-x64.zip. The
# font and the data file come from the native build; SDL2, zlib, libpng and
# giflib are built once from Debian's source packages into
# $(WINDOWS_BUILD)/deps. The video writer stays out of this build.
WINDOWS_DEPS = $(abspath $(WINDOWS_BUILD))/deps
windows: configure
	@cmake --build $(BUILD) -j $(JOBS) --target image_bank brindell-replay
	@WINDOWS_SOURCES=$(WINDOWS_DEPS)/src scripts/install-deps windows
	@scripts/build-windows-deps $(WINDOWS_DEPS)/src $(WINDOWS_DEPS) $(JOBS)
	@cmake -S . -B $(WINDOWS_BUILD)/cmake -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake \
	  -DBRINDELL_WINDOWS_DEPS=$(WINDOWS_DEPS) -DCMAKE_PREFIX_PATH=$(WINDOWS_DEPS) -DCMAKE_BUILD_TYPE=Release \
	  -DBRINDELL_NATIVE_BUILD=$(CURDIR)/$(BUILD) -DBRINDELL_VIDEO=OFF --no-warn-unused-cli >/dev/null
	@cmake --build $(WINDOWS_BUILD)/cmake -j $(JOBS) --target brindell brindell-replay windows_zip
	@cp $(WINDOWS_BUILD)/cmake/brindell-*-windows-x64.zip $(WINDOWS_BUILD)/
	@ls -l $(WINDOWS_BUILD)/brindell-*-windows-x64.zip

# The Windows build under wine, with a prefix and a home folder of its own
# in $(WINDOWS_BUILD): every unit test, the docs' scripts replayed byte for
# byte against the native replay tool, and the window under Xvfb.
test-windows: windows
	@cmake --build $(BUILD) -j $(JOBS) --target brindell-replay
	@cmake --build $(WINDOWS_BUILD)/cmake -j $(JOBS)
	tests/windows/run $(WINDOWS_BUILD) $(BUILD)

# The code's style, as .clang-format describes it; format-check is CI's check.
SOURCES = $(shell git ls-files '*.cpp' '*.h')
format: deps
	@clang-format -i $(SOURCES)
format-check: deps
	@clang-format --dry-run -Werror $(SOURCES)

# clang-tidy with the checks of .clang-tidy, over every source the build compiles.
lint: configure
	@cmake -S . -B $(BUILD) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
	@run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) '^$(CURDIR)/(src|tools|tests|bench)/' >$(BUILD)/lint.log 2>&1; \
	if grep -qE 'warning:|error:' $(BUILD)/lint.log; then grep -E 'warning:|error:' $(BUILD)/lint.log | sort -u; exit 1; fi
	@echo "lint: clean"

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benches
	@bench/run-all $(BUILD)

# DESTDIR, when set, is honoured by cmake --install.
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	cmake --install $(BUILD)

# A Debian package in $(PACKAGE_BUILD), built as a distribution builds one:
# with dpkg-buildflags' flags, all hardening on, and the game in /usr/games
# with its data in /usr/share/games/brindell.
package: deps
	@command -v dpkg-buildflags >/dev/null || { echo "make package: no dpkg-buildflags (scripts/install-deps package)"; exit 1; }
	@DEB_BUILD_MAINT_OPTIONS=hardening=+all && export DEB_BUILD_MAINT_OPTIONS && \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_INSTALL_BINDIR=games -DBRINDELL_INSTALL_DATADIR=share/games/brindell -DBRINDELL_PACKAGE=ON \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target $(INSTALLED_TARGETS)
	@rm -f $(PACKAGE_BUILD)/brindell_*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB

# The package as a distribution's checks see it: lintian (with every
# informational tag not overridden counted too) and the AppStream metadata
# with its desktop entry, as installed. Any error or warning fails.
package-check:
	@scripts/install-deps package
	@$(MAKE) --no-print-directory package
	@deb=$$(ls $(PACKAGE_BUILD)/brindell_*.deb) && root=$(PACKAGE_BUILD)/package-check && \
	rm -rf $$root && dpkg-deb -x $$deb $$root && \
	echo "lintian $$deb" && lintian --display-info --fail-on error,warning,info $$deb && \
	echo "appstreamcli validate-tree" && appstreamcli validate-tree --no-net --strict $$root && \
	desktop-file-validate $$root/usr/share/applications/*.desktop && \
	echo "package-check: clean"

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(WINDOWS_BUILD) build-deps
