#!/usr/bin/env python3
"""What the project's headers cost the front end, summed over the files that include them.

    scripts/header-cost.py [--build build/debug] [--match REGEX] [--jobs 3] [--top 30] [--all-headers]

Compiles (clang's -ftime-trace, the object thrown away) every file of the build's
compile_commands.json whose path matches REGEX, with the compiler cache off, and prints:
  - the CPU seconds of those compiles (user + system) and the seconds of their front ends (parsing
    and semantic analysis, where headers cost; the trace's seconds are wall-clock seconds, so on a
    loaded machine they exceed the CPU's: compare runs made under a like load);
  - per header: the files that include it, and the time spent in the header itself (its own
    declarations and what they instantiate, less the headers it includes: "self") and with what
    it includes ("with includes"), both summed over those files.
The headers whose own text costs most over the whole build are where a forward declaration or a
narrower include pays. Build the precompiled headers first when the build uses them (the compiles
read them as the real build does): `ninja -C <build> $(ninja -C <build> -t targets all | grep -o
'^[^:]*cmake_pch.hxx.pch' | sort -u)`. Only files of the project (under the source tree) are
listed unless --all-headers is given.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def front_end_command(entry, out_dir, index):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    kept = []
    i = 0
    while i < len(args):
        arg = args[i]
        if arg in ("-MT", "-MF", "-o"):
            i += 2
            continue
        if arg in ("-MD", "-MMD"):
            i += 1
            continue
        kept.append(arg)
        i += 1
    trace = os.path.join(out_dir, "tu%d.o" % index)
    return kept + ["-ftime-trace", "-ftime-trace-granularity=50", "-o", trace], trace[:-2] + ".json"


def run_one(entry, out_dir, index):
    command, trace = front_end_command(entry, out_dir, index)
    env = dict(os.environ, CCACHE_DISABLE="1")
    proc = subprocess.Popen(command, cwd=entry["directory"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    errors = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        if os.path.exists(trace[:-len(".json")] + ".o"):
            os.remove(trace[:-len(".json")] + ".o")
        return entry["file"], None, errors
    with open(trace) as f:
        events = [e for e in json.load(f)["traceEvents"] if e.get("ph") == "X"]
    os.remove(trace)
    os.remove(trace[:-len(".json")] + ".o")
    cpu = usage.ru_utime + usage.ru_stime
    front = sum(e["dur"] for e in events if e["name"] == "Total Frontend") / 1e6
    # "Source" events nest as the includes do: a header's own time is its span less its includes'.
    sources = sorted((e for e in events if e["name"] == "Source"), key=lambda e: (e["ts"], -e["dur"]))
    own = collections.Counter()
    whole = collections.Counter()
    stack = []
    for e in sources:
        while stack and stack[-1]["ts"] + stack[-1]["dur"] <= e["ts"]:
            stack.pop()
        name = os.path.normpath(e["args"]["detail"])
        own[name] += e["dur"]
        if not any(s["args"]["detail"] == e["args"]["detail"] for s in stack):
            whole[name] += e["dur"]
        if stack:
            own[os.path.normpath(stack[-1]["args"]["detail"])] -= e["dur"]
        stack.append(e)
    return entry["file"], (cpu, front, own, whole), None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/debug")
    parser.add_argument("--match", default="")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--top", type=int, default=30)
    parser.add_argument("--all-headers", action="store_true")
    opts = parser.parse_args()
    source_root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(opts.build, "compile_commands.json")) as f:
        entries = json.load(f)
    pattern = re.compile(opts.match)
    chosen = [e for e in entries if pattern.search(e["file"])]
    if not chosen:
        sys.exit("header-cost: no file of %s/compile_commands.json matches %r" % (opts.build, opts.match))
    cpu = front = 0.0
    own = collections.Counter()
    whole = collections.Counter()
    users = collections.Counter()
    failed = 0
    with tempfile.TemporaryDirectory(prefix="header-cost.") as out_dir, \
            concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        jobs = [pool.submit(run_one, e, out_dir, i) for i, e in enumerate(chosen)]
        for job in concurrent.futures.as_completed(jobs):
            name, result, errors = job.result()
            if result is None:
                failed += 1
                print("header-cost: %s does not compile:\n%s" % (name, errors), file=sys.stderr)
                continue
            c, fe, o, w = result
            cpu += c
            front += fe
            own.update(o)
            whole.update(w)
            users.update(w.keys())
    print("%d files (%d failed): %.1f s CPU, front end %.1f s" % (len(chosen), failed, cpu, front))
    print("%6s %9s %14s  %s" % ("files", "self s", "with incl. s", "header"))
    shown = 0
    for name, micros in own.most_common():
        if not opts.all_headers and not name.startswith(source_root + os.sep):
            continue
        print("%6d %9.1f %14.1f  %s" % (users[name], micros / 1e6, whole[name] / 1e6,
                                        os.path.relpath(name, source_root)))
        shown += 1
        if shown == opts.top:
            break
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
