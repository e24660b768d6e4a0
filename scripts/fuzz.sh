#!/usr/bin/env bash
# Builds every fuzz target (fuzz/fuzz_targets.def) with clang and runs each for FUZZ_SECONDS seconds,
# starting from the repository's good files and the findings kept in tests/data/fuzz/<target>/.
# A finding (crash, leak, hang, memory above the limits, internal error, broken promise) is left in
# build/fuzz/findings/<target>/ and makes the run fail; keep it in tests/data/fuzz/<target>/ once
# fixed. FUZZ_TARGETS picks targets. The targets are linked from the sanitizer build that runs the
# suite (build/debug, as `make test` configured it); FUZZ_PRESET=fuzz builds them optimised in
# build/fuzz instead, for longer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-10}
jobs=${JOBS:-$(nproc)}
# Every reader answers hostile input in bounded memory: no single block above 64 MB, no process above
# 384 MB. A sanitizer-built target holding the whole library already sits near 200 MB before its
# first input (code, shadow memory, allocator caches), so the process limit leaves the reader about
# as much again. The sanitizer's quarantine of freed blocks (256 MB by default) would count against the
# process limit, so it is kept small; a caller's own ASAN_OPTIONS come after and win.
malloc_limit_mb=${FUZZ_MALLOC_LIMIT_MB:-64}
rss_limit_mb=${FUZZ_RSS_LIMIT_MB:-384}
export ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# A good file above FUZZ_SEED_MAX_KB (the bundled example's whole netlist) starts no run here: the
# suite runs every good file through every target once (tests/fuzz/test_fuzz_corpus.cpp), and here
# one run of it under every family outlasts the per-input timeout under the sanitizers, while
# mutating a file that size finds little. A target's kept findings all start its runs.
seed_max_bytes=$(( ${FUZZ_SEED_MAX_KB:-64} * 1024 ))

# FUZZ_FORK=<n> runs n fuzzing processes per target (libFuzzer's -fork), for long runs; the run stops
# at the first finding all the same.
fork=()
if [ -n "${FUZZ_FORK:-}" ]; then fork=(-fork="$FUZZ_FORK"); fi

preset=${FUZZ_PRESET:-debug}
case $preset in
  debug | fuzz) ;;
  *) echo "fuzz.sh: FUZZ_PRESET is debug or fuzz, not $preset" >&2; exit 2 ;;
esac
# A tree configured already (by `make test`, with its warning setting) is built as it is.
if [ ! -f "build/$preset/CMakeCache.txt" ]; then
  cmake --preset "$preset" > "build-$preset-configure.log" 2>&1 || { cat "build-$preset-configure.log"; exit 1; }
fi
cmake --build --preset "$preset" -j "$jobs" --target fuzz_all

status=0
while IFS= read -r row; do
  name=$(sed 's/^FUZZ_TARGET(\([a-z_]*\),.*/\1/' <<< "$row")
  seeds=$(sed 's/^[^"]*"\([^"]*\)".*/\1/' <<< "$row")
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  work=build/fuzz/run/$name
  mkdir -p "$work/corpus" "$work/seeds" "build/fuzz/findings/$name"
  for pattern in $seeds; do
    for file in $pattern; do
      if [ -f "$file" ] && [ "$(stat -c %s "$file")" -le "$seed_max_bytes" ]; then cp "$file" "$work/seeds/"; fi
    done
  done
  dirs=("$work/corpus" "$work/seeds")
  if [ -d "tests/data/fuzz/$name" ]; then dirs+=("tests/data/fuzz/$name"); fi
  if "build/$preset/fuzz/fuzz_$name" "${fork[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss_limit_mb" \
      -malloc_limit_mb="$malloc_limit_mb" \
      -artifact_prefix="build/fuzz/findings/$name/" "${dirs[@]}" > "$work/log" 2>&1; then
    echo "fuzz_$name: $(grep -o -E 'Done [0-9]+ runs|#[0-9]+: cov' "$work/log" | tail -1 | sed -E 's/^#([0-9]+): cov/Done \1 runs/')"
  else
    echo "fuzz_$name: FINDING (see build/fuzz/findings/$name/ and $work/log)"
    tail -30 "$work/log"
    status=1
  fi
done < <(grep '^FUZZ_TARGET(' fuzz/fuzz_targets.def)
exit $status
