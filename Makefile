# Thin wrappers over CMake; see README.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
MAKEFLAGS += --no-print-directory

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
SOAK_HOURS ?= 24
SOAK_SPEED ?= 200

.PHONY: all deps configure build test run package clean fuzz soak

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run-demo $(BUILD)

# The Debian package, $(BUILD)/zr750-monitor_<version>_<arch>.deb (see README, Install).
package: build
	@cmake --build $(BUILD) --target package

# Each fuzz target for FUZZ_SECONDS (clang and libclang-rt-14-dev needed; not part of CI).
fuzz:
	@scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# A day of model time on the simulated line with faults (about 86400 / SOAK_SPEED seconds; not part of CI).
soak: build
	@$(BUILD)/bin/zr750-soak --hours $(SOAK_HOURS) --speed $(SOAK_SPEED)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
