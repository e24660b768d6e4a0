#!/usr/bin/env bash
# End-to-end timing of netshell's block actions at a realistic size, in the release build: a generated
# project of STAGES x 32 atoms (6000: about 192 k atoms), its first stage converted into a blackbox,
# then --export_block and --import_block of that 32-atom block, each run RUNS times. Prints the wall
# time and the peak memory of every run.
#
#   cmake --preset release && cmake --build --preset release -j2 --target netshell gen_example_project
#   bench/netshell_block_actions.sh [STAGES] [RUNS]
#
# BUILD (default build/release) picks the build; the project goes to a scratch directory.
set -euo pipefail

stages=${1:-6000}
runs=${2:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/release}
netshell=$build/netshell/netshell
gen=$build/tools/gen_example_project
for tool in "$netshell" "$gen"; do
  [ -x "$tool" ] || { echo "missing $tool: build the release netshell and gen_example_project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/netshell_blocks.XXXXXX")
trap 'rm -rf "$work"' EXIT
project=$work/sampler
"$gen" --out "$project" --stages "$stages" > /dev/null
printf 'revision_lock_wait = 600\n' > "$work/settings.ini"
printf 'set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage0\n' >> "$project/sampler.ksf"
export KORVAN_INI=$work/settings.ini
"$netshell" "$project" --convert_partition > /dev/null

echo "$((stages * 32 + 102)) atoms, one block of 32"
for action in export_block import_block; do
  for ((i = 1; i <= runs; i++)); do
    /usr/bin/time -f "--$action: %e s, %M KB peak" "$netshell" "$project" "--$action=core|stage0" > /dev/null
  done
done
