#!/usr/bin/env bash
# End-to-end time and peak memory of netshell's project actions at a realistic size, in the release
# build: a generated project of STAGES x 32 atoms (31250: about 10^6; 3125: about 10^5) with RAMS RAM
# blocks (each with its .mif or .hex file) and ASSIGNMENTS instance assignments in its settings, then
# each action on a fresh copy of it: --update_mif, --back_annotate (pin_device; lc, io and routing
# with and without zenal_allow_all_back_annotation), --rcf, --export_design, --import_design,
# --extract_metadata, a -t script that calls update_mif three times, and the Tcl package's commands
# from a stock tclsh. Prints, per action, the wall time, the peak resident memory and the exit code.
#
#   cmake --preset release && cmake --build --preset release -j2 --target netshell katm_dbm gen_example_project
#   bench/netshell_actions.sh [STAGES] [RAMS] [ASSIGNMENTS]
#
# BUILD (default build/release) picks the build (BASE_BUILD, when set, is run too, action by action,
# to compare two builds within the same minutes); the projects go to a scratch directory under
# TMPDIR, removed at the end.
set -euo pipefail

stages=${1:-31250}
rams=${2:-2000}
assignments=${3:-100000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/release}
builds=("$build")
[ -n "${BASE_BUILD:-}" ] && builds+=("$BASE_BUILD")
gen=$build/tools/gen_example_project
for b in "${builds[@]}"; do
  for tool in "$b/netshell/netshell" "$b/tcl/korvan_database_manager/libkatm_dbm.so"; do
    [ -e "$tool" ] || { echo "missing $tool: build the release netshell and katm_dbm first" >&2; exit 1; }
  done
done
[ -x "$gen" ] || { echo "missing $gen: build gen_example_project first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/netshell_actions.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$gen" --out "$work/base/sampler" --stages "$stages" --rams "$rams" --assignments "$assignments" > /dev/null
printf 'revision_lock_wait = 600\n' > "$work/settings.ini"
export KORVAN_INI=$work/settings.ini

cat > "$work/update_thrice.tcl" << 'EOF'
package require ::korvan::database_manager
foreach i {1 2 3} { ::korvan::database_manager::update_mif }
EOF
cat > "$work/package.tcl" << 'EOF'
lassign $argv dir command
lappend auto_path $dir
package require ::korvan::database_manager
namespace import ::korvan::database_manager::*
switch $command {
  read_message_file { read_message_file -get_message_count -types {error warning info} sampler/sampler.netshell.kmsg }
  is_database_compatible { is_database_compatible sampler/db/sampler.db_info }
  check_netlist_for_import_database { check_netlist_for_import_database -revision sampler sampler }
  update_mif { catch update_mif }
}
EOF

echo "$((stages * 32 + 100 + rams)) atoms, $rams RAM blocks, $assignments instance assignments; load average $(cut -d' ' -f1-3 /proc/loadavg)"
allow="--ini zenal_allow_all_back_annotation=on"
actions=(
  "--update_mif"
  "--back_annotate=pin_device"
  "--back_annotate=lc"
  "$allow --back_annotate=lc"
  "$allow --back_annotate=io"
  "$allow --back_annotate=routing"
  "$allow --rcf out.rcf"
  "--export_design"
  "--import_design"
  "--extract_metadata"
  "-t $work/update_thrice.tcl sampler"
  "tcl read_message_file"
  "tcl is_database_compatible"
  "tcl check_netlist_for_import_database"
)
printf '%-66s %-10s %9s %11s %4s\n' action build seconds "peak MB" rc
for action in "${actions[@]}"; do
  for i in "${!builds[@]}"; do
    b=${builds[$i]}
    label=$([ "$i" -eq 0 ] && echo build || echo base)
    rm -rf "$work/run" && cp -r "$work/base" "$work/run"
    # An import takes what an export left; a message file is there for the package to read.
    "$b/netshell/netshell" "$work/run/sampler" --export_design > /dev/null 2>&1
    cd "$work/run"
    if [[ $action == tcl\ * ]]; then
      cmd=(tclsh8.6 "$work/package.tcl" "$b/tcl" "${action#tcl }")
    elif [[ $action == -t\ * ]]; then
      # shellcheck disable=SC2206
      cmd=("$b/netshell/netshell" $action)
    else
      # shellcheck disable=SC2206
      cmd=("$b/netshell/netshell" sampler $action)
    fi
    set +e
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "${cmd[@]}" > "$work/out.txt" 2>&1
    rc=$?
    set -e
    read -r seconds kb < "$work/time.txt"
    printf '%-66s %-10s %9s %11d %4d\n' "${action//$work\//}" "$label" "$seconds" $((kb / 1024)) "$rc"
    cd "$root"
  done
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
