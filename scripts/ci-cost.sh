#!/usr/bin/env bash
# What CI costs from nothing: clones the repository's committed state into a scratch directory, runs
# `.ci/run` there with the compiler cache disabled, pinned to two cores, and prints the wall time and
# the CPU time (user + system) of each stage (layers, configure, build, suite, fuzz) and the total.
#
#   scripts/ci-cost.sh [--cores 0,1] [--rev HEAD] [--keep]
#
# --cores is the CPU list given to taskset (default 0,1: a two-core machine; nproc, and so every -j,
# follows it). --rev is the commit to clone. The clone is under ${TMPDIR:-/tmp} and is removed at the
# end unless --keep is given; the whole log of the run is kept beside it either way (ci-cost.log).
# Wall time means something only on a quiet machine: the load averages at the start and the end are
# printed with the figures. The CPU time is what two cores must pay whatever the load.
set -euo pipefail
export LC_ALL=C
cores=0,1
rev=HEAD
keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --cores) cores=$2; shift 2 ;;
    --rev) rev=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--cores LIST] [--rev COMMIT] [--keep]" >&2; exit 2 ;;
  esac
done
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --verify "$rev^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/ci-cost.XXXXXX")
# mktemp makes the directory for its owner only; tests that run the programs as another user (root
# ignores permission bits) must reach them, as in any checkout.
chmod 755 "$work"
clone=$work/clone
log=$work/ci-cost.log
times_file=$work/stages
git clone --quiet --no-local --no-checkout "$repo" "$clone"
git -C "$clone" checkout --quiet --detach "$commit"

echo "ci-cost: $commit on cores $cores (nproc $(taskset -c "$cores" nproc)), log in $log"
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
status=0
(cd "$clone" && CI=true CCACHE_DISABLE=1 KORVAN_CI_TIMES="$times_file" taskset -c "$cores" bash .ci/run) \
  > "$log" 2>&1 < /dev/null || status=$?
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

touch "$times_file"
awk '
  BEGIN { printf "%-10s %10s %10s %10s %10s\n", "stage", "wall", "cpu", "user", "sys" }
  function mmss(t) { return sprintf("%d:%04.1f", int(t / 60), t - 60 * int(t / 60)) }
  { printf "%-10s %10s %10s %10s %10s\n", $1, mmss($2), mmss($3 + $4), mmss($3), mmss($4)
    w += $2; u += $3; s += $4 }
  END { printf "%-10s %10s %10s %10s %10s\n", "total", mmss(w), mmss(u + s), mmss(u), mmss(s) }' "$times_file"
echo "load average (1, 5, 15 min): $load_start at the start, $load_end at the end"
if [ "$status" -ne 0 ]; then
  echo "ci-cost: .ci/run failed (exit $status); the end of its log:"
  tail -40 "$log"
fi
if [ "$keep" -eq 0 ]; then rm -rf "$clone"; else echo "ci-cost: the clone is kept in $clone"; fi
exit "$status"
