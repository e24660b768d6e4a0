#!/usr/bin/env bash
# Builds oneTBB's libtbb with ThreadSanitizer into DIR/lib, for the "tsan" preset (run by its
# configure step, CMakeLists.txt). The system's libtbb is not built with the sanitizer: a loop's
# tasks are handed to the workers, and their end signalled back, inside it, so the sanitizer sees no
# order between a parallel loop's caller and its bodies and reports every value they share. The
# library is built from Debian's source of the installed version (same headers, same ABI), with
# Debian's patches; a stamp keeps it until that version changes.
#   scripts/tsan-tbb.sh DIR
set -euo pipefail

dir=${1:?usage: tsan-tbb.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
version=$(dpkg-query -W -f='${source:Version}' libtbb12 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "tsan-tbb: libtbb12 is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if [ -f "$dir/lib/libtbb.so.12" ] && [ "$(cat "$dir/version" 2>/dev/null)" = "$version" ]; then
  exit 0
fi

src="$dir/src"
rm -rf "$src" "$dir/lib" "$dir/version"
mkdir -p "$src"
echo "tsan-tbb: building libtbb $version with ThreadSanitizer in $dir"
if ! (cd "$src" && apt-get source --download-only -qq "onetbb=$version" > fetch.log 2>&1); then
  cat "$src/fetch.log" >&2
  echo "tsan-tbb: apt-get could not fetch Debian's source of onetbb $version. It needs a deb-src" \
       "entry (\"Types: deb deb-src\" in /etc/apt/sources.list.d/debian.sources) and an apt-get update." >&2
  exit 1
fi
upstream=${version%-*}
upstream=${upstream#*:}
tar -xf "$src"/onetbb_"$upstream".orig.tar.* -C "$src"
tar -xf "$src"/onetbb_"${version#*:}".debian.tar.* -C "$src"
tree="$src/oneTBB-$upstream"
if [ -f "$src/debian/patches/series" ]; then
  while read -r patch _; do
    case "$patch" in '' | '#'*) continue ;; esac
    patch -d "$tree" -p1 -s < "$src/debian/patches/$patch"
  done < "$src/debian/patches/series"
fi
# Only libtbb: the project links neither tbbmalloc nor tbbbind.
cmake -S "$tree" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTBB_SANITIZE=thread -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBB_STRICT=OFF \
  -DTBBMALLOC_BUILD=OFF -DTBB_DISABLE_HWLOC_AUTOMATIC_SEARCH=ON > "$src/configure.log" 2>&1 ||
  { cat "$src/configure.log" >&2; exit 1; }
cmake --build "$src/build" -j "${JOBS:-3}" > "$src/build.log" 2>&1 || { tail -40 "$src/build.log" >&2; exit 1; }
mkdir -p "$dir/lib"
built=$(find "$src/build" -name 'libtbb.so.12.*' -type f | head -n 1)
cp "$built" "$dir/lib/"
ln -sf "$(basename "$built")" "$dir/lib/libtbb.so.12"
ln -sf libtbb.so.12 "$dir/lib/libtbb.so"
echo "$version" > "$dir/version"
rm -rf "$src"
