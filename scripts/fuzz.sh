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
# mutating a file that size finds little. Every kept finding of a target starts one of its runs.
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

# The targets run side by side, JOBS processes at a time. A target with more than FUZZ_SHARD_SEEDS
# starting files (the netlist targets, whose generated seeds run every query under every family) is
# split into JOBS runs, each starting from every JOBS-th file and fuzzing FUZZ_SECONDS of its own:
# every file still starts one run, and no run waits for the others' share. The biggest go first.
shard_seeds=${FUZZ_SHARD_SEEDS:-64}
run_root=build/fuzz/run
runs=()
while IFS= read -r row; do
  name=$(sed 's/^FUZZ_TARGET(\([a-z_]*\),.*/\1/' <<< "$row")
  seeds=$(sed 's/^[^"]*"\([^"]*\)".*/\1/' <<< "$row")
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  starts=()
  for pattern in $seeds; do
    for file in $pattern; do
      if [ -f "$file" ] && [ "$(stat -c %s "$file")" -le "$seed_max_bytes" ]; then starts+=("$file"); fi
    done
  done
  if [ -d "tests/data/fuzz/$name" ]; then
    for file in "tests/data/fuzz/$name"/*; do
      if [ -f "$file" ]; then starts+=("$file"); fi
    done
  fi
  parts=1
  if [ "${#starts[@]}" -gt "$shard_seeds" ] && [ "$jobs" -gt 1 ] && [ ${#fork[@]} -eq 0 ]; then parts=$jobs; fi
  mkdir -p "build/fuzz/findings/$name"
  for ((part = 0; part < parts; ++part)); do
    work=$run_root/$name/$part
    # What a run found new stays in its corpus for the next run; the starting files are copied afresh.
    rm -rf "$work/seeds" "$work/verdict"
    mkdir -p "$work/corpus" "$work/seeds"
    # Numbered copies: two starting files of one name in different places stay two.
    for ((i = part; i < ${#starts[@]}; i += parts)); do cp "${starts[$i]}" "$work/seeds/$i-${starts[$i]##*/}"; done
    runs+=("${#starts[@]} $name $part $parts")
  done
done < <(grep '^FUZZ_TARGET(' fuzz/fuzz_targets.def)

# run_one <name> <part> <parts>: one libFuzzer run; its verdict goes to <work>/verdict.
run_one() {
  local name=$1 part=$2 parts=$3
  local work=$run_root/$name/$part label=fuzz_$name
  if [ "$parts" -gt 1 ]; then label="$label (part $((part + 1)) of $parts)"; fi
  if "build/$preset/fuzz/fuzz_$name" "${fork[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss_limit_mb" \
      -malloc_limit_mb="$malloc_limit_mb" \
      -artifact_prefix="build/fuzz/findings/$name/" "$work/corpus" "$work/seeds" > "$work/log" 2>&1; then
    echo "$label: $(grep -o -E 'Done [0-9]+ runs|#[0-9]+: cov' "$work/log" | tail -1 | sed -E 's/^#([0-9]+): cov/Done \1 runs/')" \
      > "$work/verdict"
  else
    { echo "$label: FINDING (see build/fuzz/findings/$name/ and $work/log)"; tail -30 "$work/log"; } > "$work/verdict"
  fi
}

running=0
while read -r _ name part parts; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" "$part" "$parts" &
  running=$((running + 1))
done < <(printf '%s\n' "${runs[@]}" | sort -s -k1,1nr)
wait

status=0
for row in "${runs[@]}"; do
  read -r _ name part _ <<< "$row"
  verdict=$run_root/$name/$part/verdict
  if [ ! -f "$verdict" ]; then
    echo "fuzz_$name: no verdict (the run did not finish)"
    status=1
    continue
  fi
  cat "$verdict"
  if head -1 "$verdict" | grep -q ': FINDING'; then status=1; fi
done
exit $status
