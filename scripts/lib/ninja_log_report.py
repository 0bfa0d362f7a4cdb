#!/usr/bin/env python3
"""Reads the .ninja_log of one or more build trees and reports where the
build's time went: the busy seconds of the whole build and of each source
folder, the slowest compile units and links, and the build's wall time.

    ninja_log_report.py [--top N] [--json FILE] [--grow-guest F] NAME=BUILD_DIR ...

Only the last run recorded in each log is counted (Ninja appends one run
after another), so a tree built twice reports its second build. An edge's
seconds are the wall time of its command; summed over a build run with a
job per core they are close to the CPU-seconds the build cost.

--grow-guest F adds what the build would take with the guest code
(generated/) F times its size and the rest as it is: the guest folders'
busy seconds times F, and the wall time grown in proportion to the busy
seconds, which holds while the build keeps every core busy.
"""

import argparse
import json
import os
import re
import sys
from collections import defaultdict


def last_run(log_path):
    """The (start_ms, end_ms, output) entries of the log's last run."""
    entries = []
    with open(log_path, encoding="utf-8", errors="replace") as log:
        header = log.readline()
        if not header.startswith("# ninja log v"):
            raise SystemExit(f"{log_path}: not a ninja log")
        previous_end = -1
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end = int(fields[0]), int(fields[1])
            # Commands are logged as they finish, so within one run the end
            # times never go back; a run that follows starts at 0 again.
            if end < previous_end:
                entries = []
            entries.append((start, end, fields[3]))
            previous_end = end
    # One command can make several outputs: count it once.
    seen = {}
    for start, end, output in entries:
        seen.setdefault((start, end), output)
    return [(s, e, o) for (s, e), o in seen.items()]


OBJECT = re.compile(r"(?:^|/)CMakeFiles/[^/]+\.dir/(.+)\.(?:obj|o)$")


def classify(output):
    """(kind, folder, name) of one output: kind is compile, link or other;
    folder is the source folder (two levels deep) the output belongs to."""
    match = OBJECT.search(output)
    if match:
        source = match.group(1)
        # Objects of sources outside the tree (dependencies, generated
        # files) are filed under the target's build folder.
        prefix = output[: match.start()].strip("/")
        folder = prefix if prefix else "."
        if source.startswith("__/"):
            folder = "dependencies"
        parts = folder.split("/")
        folder = "/".join(parts[:2])
        return "compile", folder, source
    base = os.path.basename(output)
    if base.endswith((".exe", ".dll", ".so", ".a")) or "." not in base:
        parts = os.path.dirname(output).split("/")
        folder = "/".join(parts[:2]) if parts != [""] else "."
        return "link", folder, output
    return "other", ".", output


def report(trees, top):
    result = {}
    for name, build_dir in trees:
        log_path = os.path.join(build_dir, ".ninja_log")
        if not os.path.exists(log_path):
            print(f"{name}: no .ninja_log in {build_dir}", file=sys.stderr)
            continue
        entries = last_run(log_path)
        if not entries:
            continue
        by_folder = defaultdict(float)
        by_kind = defaultdict(float)
        compiles, links = [], []
        for start, end, output in entries:
            seconds = (end - start) / 1000.0
            kind, folder, label = classify(output)
            by_folder[folder] += seconds
            by_kind[kind] += seconds
            if kind == "compile":
                compiles.append((seconds, label if folder == "dependencies" else f"{folder}/{label}"))
            elif kind == "link":
                links.append((seconds, label))
        wall = (max(e for _, e, _ in entries) - min(s for s, _, _ in entries)) / 1000.0
        compiles.sort(reverse=True)
        links.sort(reverse=True)
        result[name] = {
            "wall_seconds": wall,
            "busy_seconds": sum(by_kind.values()),
            "edges": len(entries),
            "by_kind": dict(by_kind),
            "by_folder": dict(sorted(by_folder.items(), key=lambda kv: -kv[1])),
            "slowest_compiles": compiles[:top],
            "slowest_links": links[:top],
        }
    return result


def guest_seconds(data):
    return sum(seconds for folder, seconds in data["by_folder"].items() if folder.startswith("generated/"))


def print_projection(result, factor):
    print(f"### with the guest code {factor:g} times its size")
    print()
    print("| build | busy s now | of it guest | busy s then | wall s now | wall s then |")
    print("|---|---:|---:|---:|---:|---:|")
    total_now = total_then = 0.0
    for name, data in result.items():
        busy, guest, wall = data["busy_seconds"], guest_seconds(data), data["wall_seconds"]
        then = busy + (factor - 1) * guest
        total_now += wall
        total_then += wall * then / busy if busy else wall
        print(f"| {name} | {busy:.0f} | {guest:.0f} | {then:.0f} | {wall:.0f} | {wall * then / busy if busy else wall:.0f} |")
    print()
    print(f"- wall time of the builds: {total_now:.0f} s now, {total_then:.0f} s then")
    print()


def print_markdown(result):
    for name, data in result.items():
        print(f"### {name}")
        print()
        print(f"- wall time of the build: {data['wall_seconds']:.0f} s")
        print(f"- busy seconds (all commands): {data['busy_seconds']:.0f} s in {data['edges']} commands"
              f" (compile {data['by_kind'].get('compile', 0):.0f} s,"
              f" link {data['by_kind'].get('link', 0):.0f} s,"
              f" other {data['by_kind'].get('other', 0):.0f} s)")
        print()
        print("| folder | busy seconds |")
        print("|---|---:|")
        for folder, seconds in data["by_folder"].items():
            if seconds >= 1:
                print(f"| `{folder}` | {seconds:.0f} |")
        print()
        print("| slowest compile units | s |")
        print("|---|---:|")
        for seconds, label in data["slowest_compiles"]:
            print(f"| `{label}` | {seconds:.1f} |")
        print()
        print("| slowest links | s |")
        print("|---|---:|")
        for seconds, label in data["slowest_links"]:
            print(f"| `{label}` | {seconds:.1f} |")
        print()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--top", type=int, default=10)
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--grow-guest", type=float, metavar="F",
                        help="also project the builds with the guest code F times its size")
    parser.add_argument("trees", nargs="+", metavar="NAME=BUILD_DIR")
    args = parser.parse_args()
    trees = []
    for tree in args.trees:
        name, _, path = tree.partition("=")
        if not path:
            parser.error(f"{tree}: expected NAME=BUILD_DIR")
        trees.append((name, path))
    result = report(trees, args.top)
    print_markdown(result)
    if args.grow_guest:
        print_projection(result, args.grow_guest)
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump(result, out, indent=1)


if __name__ == "__main__":
    main()
