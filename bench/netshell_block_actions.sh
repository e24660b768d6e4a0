#!/usr/bin/env bash
# End-to-end timing of netshell's block and partition actions at a realistic size, in the release
# build: a generated project of STAGES x 32 atoms (6000: about 192 k atoms; 3122: 10^5; 31247: 10^6),
# its first stage converted into a blackbox, then --export_block and --import_block of that 32-atom
# block, and --convert_partition of the second stage to a blackbox and back, each run RUNS times;
# with "mif" among the actions, --update_mif of the design's two RAM blocks; with "baseline",
# --import_design of the design --export_design wrote first: the load and the commit of the whole
# design that every action above also pays, with no edit. Prints the wall time, the peak memory
# (what /usr/bin/time -v calls the maximum resident set size) and the load average of every run.
#
#   cmake --preset release && cmake --build --preset release -j2 --target netshell gen_example_project
#   bench/netshell_block_actions.sh [STAGES] [RUNS]
#
# BUILD (default build/release) picks the build; BASE_BUILD, when set, is run too, run by run and
# in turns first and second, to compare two builds within the same minutes. ACTIONS (default
# "blocks convert"; also "mif" and "baseline") picks the actions timed; the project goes to a
# scratch directory (TMPDIR). Every run starts from the same database: the snapshots a run commits
# (each of the design's size) are removed after it.
set -euo pipefail

stages=${1:-6000}
runs=${2:-3}
actions=${ACTIONS:-blocks convert}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/release}
builds=("$build")
[ -n "${BASE_BUILD:-}" ] && builds+=("$BASE_BUILD")
netshell=$build/netshell/netshell
gen=$build/tools/gen_example_project
for tool in "${builds[@]/%//netshell/netshell}" "$gen"; do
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
cp -a "$project/db" "$work/db.kept"
# Runs `netshell PROJECT ARGS...` with each build (in turns first), each from the database as it
# was before and with the settings file as it is now.
turn=0
timed() {
  local label=$1
  shift
  local order=("${builds[@]}") b
  ((turn++ % 2 == 1)) && mapfile -t order < <(printf '%s\n' "${builds[@]}" | tac)
  for b in "${order[@]}"; do
    local name=""
    [ ${#builds[@]} -gt 1 ] && name=" [$b]"
    /usr/bin/time -f "$label$name: %e s, %M KB peak, load $(cut -d' ' -f1-3 /proc/loadavg)" \
      "$b/netshell/netshell" "$project" "$@" > /dev/null
    rm -rf "$project/db"
    cp -a "$work/db.kept" "$project/db"
  done
}
if [[ " $actions " == *" baseline "* ]]; then
  "$netshell" "$project" --export_design > /dev/null
  for ((i = 1; i <= runs; i++)); do
    timed "--import_design (load and commit)" --import_design
  done
fi
if [[ " $actions " == *" blocks "* ]]; then
  for action in export_block import_block; do
    for ((i = 1; i <= runs; i++)); do
      timed "--$action" "--$action=core|stage0"
    done
  done
fi
if [[ " $actions " == *" convert "* ]]; then
  ksf=$project/sampler.ksf
  printf 'set_instance_assignment -name PARTITION_CONVERSION BLACKBOX -to core|stage1\n' >> "$ksf"
  for ((i = 1; i <= runs; i++)); do
    timed "--convert_partition (BLACKBOX core|stage1)" --convert_partition
  done
  # Back from the blackbox: the runs start from the design that holds it.
  "$netshell" "$project" --convert_partition > /dev/null
  rm -rf "$work/db.kept"
  cp -a "$project/db" "$work/db.kept"
  sed -i "s/PARTITION_CONVERSION BLACKBOX -to core|stage1\$/PARTITION_CONVERSION FLAT -to core|stage1/" "$ksf"
  for ((i = 1; i <= runs; i++)); do
    timed "--convert_partition (FLAT core|stage1)" --convert_partition
  done
fi
if [[ " $actions " == *" mif "* ]]; then
  for ((i = 1; i <= runs; i++)); do
    timed "--update_mif" --update_mif
  done
fi
