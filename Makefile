# Entry points: `make test` (sanitizer build with clang, whole suite), `make bench` (release build,
# benchmarks), `make run` (netshell of the sanitizer build on the bundled example project; RUN_ARGS
# picks the action, by default the memory-initialization update; the RAM contents are shown before and
# after), `make fuzz` (libFuzzer programs of every reader of outside input, linked from the same
# sanitizer build, each run FUZZ_SECONDS, within 64 MB a block and 384 MB a process:
# FUZZ_MALLOC_LIMIT_MB, FUZZ_RSS_LIMIT_MB; FUZZ_PRESET=fuzz builds them optimised instead).
# `make coverage` (not in CI) measures the suite's branch coverage with clang's source-based coverage
# into build/coverage/report (scripts/coverage.sh; COVERAGE_ARGS go to ctest, e.g. -R test_atomkit_ram).
# `make test PRESET=debug-gcc` runs the suite built with gcc, whose warnings find other things.
JOBS ?= $(shell nproc)
WERROR ?= OFF
PRESET ?= debug
EXAMPLE ?= examples/sampler
RUN_ARGS ?= --update_mif
FUZZ_SECONDS ?= 10
# The example's directory without a trailing slash, so that "examples/sampler/" names the project too.
EXAMPLE_DIR = $(patsubst %/,%,$(EXAMPLE))

.PHONY: all deps configure-debug configure-release build test bench fuzz coverage run clean

all: build

deps:
	@bash scripts/install-deps.sh

configure-debug: deps
	@cmake --preset $(PRESET) -DKORVAN_WERROR=$(WERROR) > build-$(PRESET)-configure.log 2>&1 || (cat build-$(PRESET)-configure.log; exit 1)

configure-release: deps
	@cmake --preset release -DKORVAN_WERROR=$(WERROR) > build-release-configure.log 2>&1 || (cat build-release-configure.log; exit 1)

build: configure-debug
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

bench: configure-release
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash scripts/fuzz.sh

coverage: deps
	@JOBS=$(JOBS) bash scripts/coverage.sh $(COVERAGE_ARGS)

# Says so and fails when the build has no netshell program yet, rather than pretending to run.
# Runs netshell on a scratch copy of the bundled example, so the committed project stays as it is.
# Builds the Tcl package's library too, so that build/debug/tcl serves a tclsh afterwards.
run: configure-debug
	cmake --build --preset $(PRESET) --target netshell katm_dbm show_ram_contents -j $(JOBS)
	@rm -rf build/run && mkdir -p build/run && cp -r $(EXAMPLE_DIR) build/run/
	@echo "== RAM contents before"
	@build/$(PRESET)/tools/show_ram_contents build/run/$(notdir $(EXAMPLE_DIR))
	build/$(PRESET)/netshell/netshell $(RUN_ARGS) build/run/$(notdir $(EXAMPLE_DIR))
	@echo "== RAM contents after"
	@build/$(PRESET)/tools/show_ram_contents build/run/$(notdir $(EXAMPLE_DIR))

clean:
	rm -rf build build-*.log
