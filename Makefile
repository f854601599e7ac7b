# Front door for the CMake build. `make` builds, `make test` builds and runs
# every test, `make demo` shows the system on a copy of the demo site,
# `make web-demo` serves its web view through lighttpd, `make package`
# builds the Debian package.

BUILD      ?= build
SAN_BUILD  ?= build-sanitize
DEMO_BUILD ?= build-demo
PKG_BUILD  ?= build-package
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all build test test-sanitize demo web-demo package bench fuzz-smoke install clean format

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUELVAN_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Programs alone ($(1), what the message calls them $(2)), without the
# test framework, in the demo's build of its own.
define demo_programs
	@echo "-- building $(2) (no tests) in $(DEMO_BUILD)"
	@cmake -S . -B $(DEMO_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUELVAN_BUILD_TESTS=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(DEMO_BUILD) -j $(JOBS) --target $(1) >/dev/null
endef

demo:
	$(call demo_programs,quelvan vorlen bbshost dbfile,the four programs)
	@KEEP=$(KEEP) sh examples/run-demo.sh $(DEMO_BUILD)/bin

# The Debian package, quelvan_VERSION-1_ARCH.deb in $(PKG_BUILD).
package:
	sh packaging/build-deb.sh $(PKG_BUILD) $(JOBS)

# lighttpd with the web view on a copy of the demo site, on 127.0.0.1;
# PORT=... chooses the port (8437). Only the program is built, as for demo.
web-demo:
	$(call demo_programs,quelvan-web,quelvan-web)
	@sh examples/web-demo.sh $(DEMO_BUILD)/bin $(PORT)

bench: build
	sh bench/run.sh $(BUILD)/bin

fuzz-smoke:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DQUELVAN_FUZZ=ON -DQUELVAN_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	sh fuzz/smoke.sh $(FUZZ_BUILD)/fuzz

install: build
	cmake --install $(BUILD)

format:
	find common formats server door host filer web tests fuzz bench -name '*.cc' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(DEMO_BUILD) $(PKG_BUILD)
