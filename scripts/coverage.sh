#!/usr/bin/env bash
# Branch coverage of the whole suite with clang's source-based coverage (preset "coverage": clang
# instrumentation, no sanitizers), for finding behaviours that no test runs. Not part of CI.
#
#   scripts/coverage.sh [ctest arguments...]      (make coverage; JOBS sets -j)
#
# Builds build/coverage, runs the suite there (extra arguments go to ctest, e.g. -R test_atomkit_ram
# to measure one program's share), merges the profiles of every process the suite started (netshell
# runs included) and writes into build/coverage/report/:
#   summary.txt   llvm-cov's table per source file of the libraries and programs (regions, lines,
#                 branches: each condition of an && or || counts as two branches, true and false)
#   areas.txt     the same per area (atomkit/ram, platform/design, netshell, ...), from the export
#   one-way.txt   every condition that the suite saw one way only or never: file:line:col, the
#                 times it was true and false; the list to go through area by area
#   html/         llvm-cov's annotated sources with branch counts (open html/index.html)
# A failing test does not stop the report (its coverage still counts); the script then exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
build=build/coverage
out=$build/report
profiles=$build/profiles

llvm_tool() {
  local name=$1
  for candidate in "$name" "$name-14" "$name-15" "$name-16"; do
    if command -v "$candidate" > /dev/null; then
      echo "$candidate"
      return
    fi
  done
  echo "coverage: $name not found (Debian package llvm)" >&2
  exit 1
}
profdata=$(llvm_tool llvm-profdata)
cov=$(llvm_tool llvm-cov)

cmake --preset coverage > build-coverage-configure.log 2>&1 || { cat build-coverage-configure.log; exit 1; }
cmake --build --preset coverage -j "$jobs"

rm -rf "$profiles" "$out"
mkdir -p "$profiles" "$out"
# %4m: each instrumented binary merges its counts online into one of four pool files, whatever the
# number of processes (every netshell run of the suite is one).
status=0
LLVM_PROFILE_FILE="$PWD/$profiles/%4m.profraw" ctest --preset coverage -j "$jobs" "$@" || status=$?
"$profdata" merge -sparse "$profiles"/*.profraw -o "$build/suite.profdata"

# Every binary of the build that carries a coverage map: the shared libraries, the programs and the
# test programs (the static netshell library's code is in netshell and in the test programs).
objects=()
while IFS= read -r -d '' file; do
  if head -c 4 "$file" | grep -q 'ELF' && grep -q -a '__llvm_covmap' "$file"; then
    objects+=("$file")
  fi
done < <(find "$build" -type f \( -name '*.so' -o -perm -u+x \) -not -path "$profiles/*" -print0 | sort -z)
if [ ${#objects[@]} -eq 0 ]; then
  echo "coverage: no instrumented binary in $build" >&2
  exit 1
fi
object_args=("${objects[0]}")
for object in "${objects[@]:1}"; do object_args+=(-object "$object"); done
# The code under test only: not the tests, fuzz targets, tools, benchmarks, files generated into the
# build tree or outside headers. A compiler run through ccache with a base_dir names the sources
# relative to the build directory (build/coverage/../../atomkit/...): those are the sources, not
# generated files, so only a name under build/<preset>/ that does not climb out of it is left out.
ignore='(^|/)(tests|fuzz|tools|bench)/|(^|/)build/[^/]+/[^./]|^/usr/'

"$cov" report "${object_args[@]}" -instr-profile="$build/suite.profdata" -ignore-filename-regex="$ignore" \
  > "$out/summary.txt"
"$cov" show "${object_args[@]}" -instr-profile="$build/suite.profdata" -ignore-filename-regex="$ignore" \
  -show-branches=count -format=html -output-dir="$out/html" > /dev/null
"$cov" export "${object_args[@]}" -instr-profile="$build/suite.profdata" -ignore-filename-regex="$ignore" \
  -skip-expansions > "$out/export.json"
python3 scripts/coverage-branches.py "$out/export.json" "$out"
rm -f "$out/export.json"
echo "coverage: $out/summary.txt, $out/areas.txt, $out/one-way.txt, $out/html/index.html"
tail -n 1 "$out/summary.txt"
exit "$status"
