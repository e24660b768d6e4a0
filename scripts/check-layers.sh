#!/usr/bin/env bash
# Fails when a file includes a layer above its own, naming the file and the line. The platform's
# areas and atomkit's areas are each ordered (docs/design.md, "Layers"): an area includes only itself
# and the areas below it; platform/ includes neither atomkit/ nor netshell/, and those two never
# include each other. An exported header of atomkit/include belongs to the area of its source file
# (atomkit/<area>/<same name>.cpp, or the same name without "_sys"); a header without such a source
# names its area in a line "// atomkit area: <area>".
set -euo pipefail
cd "$(dirname "$0")/.."

# The area of each exported header, one "header area" line each; a header that has none is an error.
header_areas=$(
  for h in atomkit/include/*; do
    name=${h##*/}
    stem=${name%.*}
    area=""
    for s in "$stem" "${stem%_sys}"; do
      src=$(find atomkit -mindepth 2 -maxdepth 2 -name "$s.cpp" -not -path 'atomkit/include/*' | head -n 1)
      if [ -n "$src" ]; then
        area=${src#atomkit/}
        area=${area%%/*}
        break
      fi
    done
    if [ -z "$area" ]; then
      area=$(sed -n 's|^// atomkit area: \([a-z]*\)$|\1|p' "$h" | head -n 1)
    fi
    echo "$name ${area:-?}"
  done
)

{
  echo "$header_areas" | sed 's/^/@header /'
  grep -rn --include='*.h' --include='*.cpp' --include='*.def' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    platform atomkit netshell
} |
  awk '
    BEGIN {
      n = split("base symbols messages catalog netlist device pll hierarchy report design framework", areas, " ")
      for (i = 1; i <= n; ++i) rank[areas[i]] = i
      # atomkit, from the bottom up; the areas of one floor never include each other.
      n = split("messages:1 ramest:1 core:2 lcell:3 io:4 ram:4 params:5 eqn:6 pll:7 dsp:7 " \
                "legality:8 compare:8 subgraph:9 dump:9 passes:10 report:11", floors, " ")
      for (i = 1; i <= n; ++i) { split(floors[i], kv, ":"); floor[kv[1]] = kv[2] }
      status = 0
    }
    $1 == "@header" {
      header[$2] = $3
      if ($3 == "?") {
        print "atomkit/include/" $2 ": no source file of its name and no \"// atomkit area:\" line"
        status = 1
      } else if (!($3 in floor)) {
        print "atomkit/include/" $2 ": area \"" $3 "\" is not in the order of atomkit areas"
        status = 1
      }
      next
    }
    # The atomkit area of a file or of an include text ("" when it is none of atomkit).
    function atomkit_area(path, dir,   p, k) {
      k = split(path, p, "/")
      if (p[1] == "atomkit") return p[2] == "include" ? header[p[3]] : p[2]
      if (k == 1 && (path in header)) return header[path]
      if (k == 1 && dir != "") return dir
      return ""
    }
    {
      file = $0; sub(/:.*/, "", file)
      line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
      inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
      split(file, f, "/"); split(inc, t, "/")
      bad = ""
      if (f[1] == "platform") {
        if (t[1] == "atomkit" || t[1] == "netshell") bad = "the platform includes " t[1]
        else if (t[1] == "platform" && (f[2] in rank) && (t[2] in rank) && rank[t[2]] > rank[f[2]])
          bad = "platform/" f[2] " includes platform/" t[2] ", a layer above it"
      } else if (f[1] == "atomkit" && t[1] == "netshell") bad = "atomkit includes netshell"
      else if (f[1] == "netshell" && t[1] == "atomkit") bad = "netshell includes atomkit"
      else if (f[1] == "atomkit") {
        from = atomkit_area(file, "")
        # A bare name is an exported header, or a header beside the including file (its own area).
        to = atomkit_area(inc, f[2] == "include" ? "" : f[2])
        if ((from in floor) && (to in floor) && from != to && floor[to] >= floor[from])
          bad = "atomkit/" from " includes atomkit/" to (floor[to] == floor[from] ? ", an area of its own floor" : ", an area above it")
      }
      if (bad != "") { print file ":" line ": " bad " (" inc ")"; status = 1 }
    }
    END { exit status }'
