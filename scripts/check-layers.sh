#!/usr/bin/env bash
# Fails when a file includes a layer above its own. The platform's areas are ordered (docs/design.md):
# an area includes only itself and the areas below it; platform/ includes neither atomkit/ nor
# netshell/, and those two never include each other.
set -euo pipefail
cd "$(dirname "$0")/.."
grep -rn --include='*.h' --include='*.cpp' --include='*.def' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    platform atomkit netshell |
  awk '
    BEGIN {
      n = split("base symbols messages catalog netlist device pll hierarchy report design framework", areas, " ")
      for (i = 1; i <= n; ++i) rank[areas[i]] = i
      status = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
      split(file, f, "/"); split(inc, t, "/")
      bad = ""
      if (f[1] == "platform") {
        if (t[1] == "atomkit" || t[1] == "netshell") bad = "the platform includes " t[1]
        else if (t[1] == "platform" && (f[2] in rank) && (t[2] in rank) && rank[t[2]] > rank[f[2]])
          bad = "platform/" f[2] " includes platform/" t[2] ", a layer above it"
      } else if (f[1] == "atomkit" && t[1] == "netshell") bad = "atomkit includes netshell"
      else if (f[1] == "netshell" && t[1] == "atomkit") bad = "netshell includes atomkit"
      if (bad != "") { print file ": " bad " (" inc ")"; status = 1 }
    }
    END { exit status }'
