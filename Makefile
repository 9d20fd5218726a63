# SPDX-License-Identifier: MIT
# A thin front over the CMake presets. `make run` and `make test` set up everything they need.
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

.PHONY: run test asan bench fuzz deps bench-deps build install help-pictures clean

deps:
	scripts/install-deps

bench-deps:
	scripts/install-deps --bench

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

run: build
	build/dev/holvane

test: build
	ctest --preset dev -j $(JOBS)

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: bench-deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	scripts/run-benchmarks build/bench

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

install: build
	cmake --install build/dev $(if $(PREFIX),--prefix $(PREFIX))

help-pictures: build
	QT_QPA_PLATFORM=offscreen build/dev/make-help-pictures resources

clean:
	rm -rf build
