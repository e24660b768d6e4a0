#!/usr/bin/env python3
"""Reads llvm-cov's JSON export of the suite (scripts/coverage.sh) and writes two lists beside it:

areas.txt    branch coverage per area (the source file's first two directories, e.g. atomkit/ram;
             netshell and periph are one area each): conditions seen both ways, one way, never
one-way.txt  every condition seen one way only or never, per file in line order:
             file:line:col: true N false M

A condition is one operand of && or ||, or the whole condition of an if, loop or ?:. llvm-cov's
"branches" count each of its two ways; here a condition is counted once.

    scripts/coverage-branches.py EXPORT.json OUTDIR
"""
import json
import os
import sys
from collections import defaultdict


def area_of(path):
    parts = path.split("/")
    for i, part in enumerate(parts):
        if part in ("atomkit", "platform"):
            return "/".join(parts[i:i + 2]) if i + 2 < len(parts) else part
        if part in ("netshell", "periph"):
            return part
    return "other"


def relative(path):
    for root in ("atomkit/", "platform/", "netshell/", "periph/"):
        at = path.find("/" + root)
        if at >= 0:
            return path[at + 1:]
        if path.startswith(root):
            return path
    return path


def main():
    export, outdir = sys.argv[1], sys.argv[2]
    with open(export) as f:
        data = json.load(f)
    # A header's conditions appear once per binary that compiled it: merge them by place.
    per_place = defaultdict(lambda: [0, 0])
    for unit in data["data"]:
        for entry in unit["files"]:
            name = relative(entry["filename"])
            for branch in entry.get("branches", []):
                line, col, _, _, true_count, false_count = branch[:6]
                counts = per_place[(name, line, col)]
                counts[0] += true_count
                counts[1] += false_count
    areas = defaultdict(lambda: [0, 0, 0])
    one_way = defaultdict(list)
    for (name, line, col), (true_count, false_count) in per_place.items():
        totals = areas[area_of(name)]
        if true_count and false_count:
            totals[0] += 1
        elif true_count or false_count:
            totals[1] += 1
            one_way[name].append((line, col, true_count, false_count))
        else:
            totals[2] += 1
            one_way[name].append((line, col, true_count, false_count))
    with open(os.path.join(outdir, "areas.txt"), "w") as f:
        f.write(f"{'area':<22} {'conditions':>10} {'both ways':>10} {'one way':>8} {'never':>7} {'both %':>7}\n")
        grand = [0, 0, 0]
        for area in sorted(areas):
            both, one, never = areas[area]
            total = both + one + never
            grand = [grand[0] + both, grand[1] + one, grand[2] + never]
            f.write(f"{area:<22} {total:>10} {both:>10} {one:>8} {never:>7} {100.0 * both / total:>6.1f}%\n")
        total = sum(grand)
        if total:
            f.write(f"{'all':<22} {total:>10} {grand[0]:>10} {grand[1]:>8} {grand[2]:>7} "
                    f"{100.0 * grand[0] / total:>6.1f}%\n")
    with open(os.path.join(outdir, "one-way.txt"), "w") as f:
        for name in sorted(one_way):
            for line, col, true_count, false_count in sorted(one_way[name]):
                f.write(f"{name}:{line}:{col}: true {true_count} false {false_count}\n")


if __name__ == "__main__":
    main()
