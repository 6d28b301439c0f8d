#!/usr/bin/python3
"""Ensemble overhead: the example study with 1000 members on this machine's
cores, against the same decks run by the executable in a shell loop.

    bench/ensemble_bench.py [--members 1000] [--workers N] [--quarling build/quarling]

Prints the bare run time of one member (a serial shell loop), the wall time
of a shell loop over all members on the same number of cores (xargs -P), and
the wall time of the ensemble tool from start to its collected files (cluster
start, members, collection). The overhead per member is the ensemble's wall
time over the parallel shell loop's, less one: what the tool costs on top of
running the same members on the same cores. Target: at most 20 %.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools", "ensemble"))

from quarling_ensemble.collect import collect, load_member  # noqa: E402
from quarling_ensemble.runner import run_members, start_client  # noqa: E402
from quarling_ensemble.study import load_study, render_all  # noqa: E402

EXAMPLE = os.path.join(SOURCE, "examples", "ensemble")


def write_study(directory: str, members: int) -> str:
    with open(os.path.join(EXAMPLE, "study.toml"), encoding="utf-8") as f:
        text = f.read()
    text = text.replace("members = 64", f"members = {members}")
    text = text.replace('template = "waterflood.tmpl"',
                        f'template = "{os.path.join(EXAMPLE, "waterflood.tmpl")}"')
    path = os.path.join(directory, "study.toml")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def shell_dirs(directory: str, decks: list[str]) -> list[str]:
    dirs = []
    for number, deck in enumerate(decks, start=1):
        d = os.path.join(directory, f"{number:04d}")
        os.makedirs(d)
        with open(os.path.join(d, "deck.dat"), "w", encoding="utf-8") as f:
            f.write(deck)
        dirs.append(d)
    return dirs


RUN_ONE = '"$0" --results results deck.dat listing.lst < /dev/null > console.txt'


def serial_loop(exe: str, dirs: list[str]) -> float:
    script = f'for d in "$@"; do (cd "$d" && {RUN_ONE.replace("$0", exe)}); done'
    t0 = time.monotonic()
    subprocess.run(["sh", "-c", script, "sh"] + dirs, check=True)
    return time.monotonic() - t0


def parallel_loop(exe: str, dirs: list[str], workers: int) -> float:
    t0 = time.monotonic()
    subprocess.run(["xargs", "-P", str(workers), "-n", "1", "sh", "-c",
                    f'cd "$1" && {RUN_ONE}', exe],
                   input="\n".join(dirs).encode(), check=True)
    return time.monotonic() - t0


def main() -> int:
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--members", type=int, default=1000)
    p.add_argument("--workers", type=int, default=len(os.sched_getaffinity(0)))
    p.add_argument("--quarling", default=os.path.join(SOURCE, "build", "quarling"))
    p.add_argument("--keep", action="store_true", help="keep the work directory")
    args = p.parse_args()
    exe = os.path.abspath(args.quarling)
    n, w = args.members, args.workers
    work = tempfile.mkdtemp(prefix="quarling-ensemble-bench-")
    try:
        study = load_study(write_study(work, n))
        decks = render_all(study)
        sample = shell_dirs(os.path.join(work, "serial"), decks[:min(n, 100)])
        bare = serial_loop(exe, sample) / len(sample)
        dirs = shell_dirs(os.path.join(work, "shell"), decks)
        shell = parallel_loop(exe, dirs, w)

        t0 = time.monotonic()
        client, cluster = start_client(w, None)
        started = time.monotonic()
        out = os.path.join(work, "ensemble")
        loaded = {}

        def read(name, record):  # as the tool does: each member read as it ends
            loaded[name] = load_member(out, name, record)
        try:
            with open(os.devnull, "w") as quiet:
                summary = run_members(study, out, executable=exe, client=client,
                                      on_member=read, stream=quiet)
        finally:
            client.close()
            cluster.close()
        ran = time.monotonic()
        collect(study, out, loaded)
        collected = time.monotonic()
        ensemble = collected - t0
        if summary.failed_members:
            print(f"{len(summary.failed_members)} members failed", file=sys.stderr)
            return 1
        in_worker = sum(r["seconds"] for r in summary.records.values()) / n

        print(f"Ensemble benchmark: {n} members of examples/ensemble/study.toml, "
              f"{w} workers")
        print(f"  bare run time, serial shell loop:       {bare * 1000:8.1f} ms per member")
        print(f"  shell loop on {w} cores (xargs -P):  {shell:8.2f} s wall, "
              f"{shell * w / n * 1000:6.1f} ms per member and core")
        print(f"  ensemble tool on {w} workers:        {ensemble:8.2f} s wall, "
              f"{ensemble * w / n * 1000:6.1f} ms per member and core")
        print(f"    cluster start {started - t0:.2f} s, members {ran - started:.2f} s, "
              f"collection {collected - ran:.2f} s; run time inside the workers "
              f"{in_worker * 1000:.1f} ms per member")
        overhead = ensemble / shell - 1.0
        print(f"  overhead per member against the shell loop: {overhead * 100:+.1f} % "
              f"(target: at most +20 %)")
        print(f"  against the serial bare run time: {(ensemble * w / n) / bare * 100 - 100:+.1f} %")
        return 0
    finally:
        if args.keep:
            print(f"  work directory: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
