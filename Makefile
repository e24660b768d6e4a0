# Entry points: `make test` (sanitizer build, whole suite), `make bench` (release build, benchmarks).
JOBS ?= $(shell nproc)
WERROR ?= OFF

.PHONY: all deps configure-debug configure-release build test bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure-debug: deps
	@cmake --preset debug -DKORVAN_WERROR=$(WERROR) > build-debug-configure.log 2>&1 || (cat build-debug-configure.log; exit 1)

configure-release: deps
	@cmake --preset release -DKORVAN_WERROR=$(WERROR) > build-release-configure.log 2>&1 || (cat build-release-configure.log; exit 1)

build: configure-debug
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --preset debug -j $(JOBS)

bench: configure-release
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

clean:
	rm -rf build build-*.log
