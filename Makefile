# make run: install what is missing, build, start Brindell.  make test: the same set-up, then every test.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build run test bench install package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The program opens its data file in its current folder, which the build fills.
run: build
	cd $(BUILD) && ./brindell

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bench/run-all $(BUILD)

# DESTDIR, when set, is honoured by cmake --install.
install: build
	cmake --install $(BUILD)

# A Debian package in $(BUILD), installing under /usr.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
