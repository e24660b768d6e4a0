#!/usr/bin/env bash
# End-to-end timing of netshell's block and partition actions at a realistic size, in the release
# build: a generated project of STAGES x 32 atoms (6000: about 192 k atoms; 3122: 10^5; 31247: 10^6),
# its first stage converted into a blackbox, then --export_block and --import_block of that 32-atom
# block, and --convert_partition of the second stage to a blackbox and back, each run RUNS times;
# with "baseline" among the actions, --import_design of the design --export_design wrote first: the
# load and the commit of the whole design that every action above also pays, with no edit. Prints
# the wall time, the peak memory (what /usr/bin/time -v calls the maximum resident set size) and the
# load average of every run.
#
#   cmake --preset release && cmake --build --preset release -j2 --target netshell gen_example_project
#   bench/netshell_block_actions.sh [STAGES] [RUNS]
#
# BUILD (default build/release) picks the build; ACTIONS (default "blocks convert"; also "baseline") the actions
# timed; the project goes to a scratch directory (TMPDIR). Every run commits a snapshot of the
# design's size there.
set -euo pipefail

stages=${1:-6000}
runs=${2:-3}
actions=${ACTIONS:-blocks convert}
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

echo "$((stages * 32 + 102)) atoms, blocks of 32"
timed() {
  local label=$1
  shift
  /usr/bin/time -f "$label: %e s, %M KB peak, load $(cut -d' ' -f1-3 /proc/loadavg)" "$@" > /dev/null
}
if [[ " $actions " == *" baseline "* ]]; then
  "$netshell" "$project" --export_design > /dev/null
  for ((i = 1; i <= runs; i++)); do
    timed "--import_design (load and commit)" "$netshell" "$project" --import_design
  done
fi
if [[ " $actions " == *" blocks "* ]]; then
  for action in export_block import_block; do
    for ((i = 1; i <= runs; i++)); do
      timed "--$action" "$netshell" "$project" "--$action=core|stage0"
    done
  done
fi
if [[ " $actions " == *" convert "* ]]; then
  ksf=$project/sampler.ksf
  printf 'set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage1\n' >> "$ksf"
  for ((i = 1; i <= runs; i++)); do
    for value in BLACKBOX FLAT; do
      sed -i "s/PARTITION_CONVERSION [A-Z]* -to core|stage1\$/PARTITION_CONVERSION $value -to core|stage1/" "$ksf"
      timed "--convert_partition ($value core|stage1)" "$netshell" "$project" --convert_partition
    done
  done
fi
