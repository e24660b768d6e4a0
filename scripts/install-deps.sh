#!/usr/bin/env bash
# Installs the build and test dependencies from Debian's packages.
# Idempotent: only missing packages are installed, and apt's lists are refreshed once, only when needed.
set -euo pipefail

# Only what some target links or runs (check with `ldd -u` on the built programs before adding).
# clang builds the fuzz targets (make fuzz) and links with lld; tcmalloc is linked into the release
# netshell; strace makes a commit's renames fail for a netshell test (which is skipped without it).
packages=(
  cmake ninja-build g++ make clang lld
  libboost1.81-dev libboost-json1.81-dev libboost-regex1.81-dev
  libfmt-dev libtbb-dev tcl8.6 tcl8.6-dev libgoogle-perftools-dev
  zlib1g-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev ccache strace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
