"""The command line: quarling-ensemble run STUDY.toml --out DIR."""

from __future__ import annotations

import argparse
import os
import signal
import sys

from .collect import collect, load_member
from .runner import Interrupted, RunSummary, StudyRefused, run_members
from .study import StudyError, load_study

EXIT_OK, EXIT_FAILED, EXIT_USAGE, EXIT_INTERRUPTED = 0, 1, 2, 130


def run_and_collect(study, out_dir: str, **options) -> RunSummary:
    """Runs the members and collects them, reading each member's results as
    it ends while the others still run."""
    out_dir = os.path.abspath(out_dir)
    loaded = {}

    def read(name, record):
        loaded[name] = load_member(out_dir, name, record)
    summary = run_members(study, out_dir, on_member=read, **options)
    collect(study, out_dir, loaded)
    return summary


def run_study(study_path: str, out_dir: str, **options) -> RunSummary:
    """Loads, runs and collects a study; the options are those of
    runner.run_members (executable, workers, scheduler, client, on_progress,
    stream)."""
    return run_and_collect(load_study(study_path), out_dir, **options)


def parser(default_executable: str | None) -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(
        prog="quarling-ensemble",
        description="Runs every member of a parameter study of a QUARLING deck on a Dask "
                    "distributed cluster and collects their results.")
    sub = p.add_subparsers(dest="command", required=True)
    run = sub.add_parser("run", help="run a study (members already complete in DIR are kept)")
    run.add_argument("study", metavar="STUDY.toml", help="the study file")
    run.add_argument("--out", metavar="DIR", required=True,
                     help="the study directory: members/NNNN/ per member, ensemble.csv, "
                          "members.csv, statistics.csv, ensemble.html")
    where = run.add_mutually_exclusive_group()
    where.add_argument("--workers", metavar="N", type=int,
                       help="worker processes of the local cluster (default: one per core)")
    where.add_argument("--scheduler", metavar="tcp://HOST:PORT",
                       help="use the running Dask cluster of this scheduler")
    run.add_argument("--quarling", metavar="EXE",
                     help="the quarling executable (default: the study's [run] executable, "
                          "else the one beside this tool"
                          + (f", {default_executable}" if default_executable else "") + ")")
    return p


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def main(argv=None, default_executable: str | None = None) -> int:
    args = parser(default_executable).parse_args(argv)
    # A batch system ends a job with SIGTERM: stop as on Ctrl-C, keeping the
    # members that have ended.
    signal.signal(signal.SIGTERM, _interrupt)
    if args.workers is not None and args.workers < 1:
        print("quarling-ensemble: --workers must be at least 1", file=sys.stderr)
        return EXIT_USAGE
    try:
        study = load_study(args.study)
    except StudyError as e:
        print(f"quarling-ensemble: {e}", file=sys.stderr)
        return EXIT_FAILED
    for warning in study.warnings:
        print(f"quarling-ensemble: warning: {warning}", file=sys.stderr)
    executable = args.quarling or study.executable or default_executable
    try:
        summary = run_and_collect(study, args.out, executable=executable,
                                  workers=args.workers, scheduler=args.scheduler)
    except StudyRefused as e:
        print(f"quarling-ensemble: {e}", file=sys.stderr)
        return EXIT_FAILED
    except Interrupted as e:
        print(f"quarling-ensemble: {e}", file=sys.stderr)
        return EXIT_INTERRUPTED
    except KeyboardInterrupt:
        print("quarling-ensemble: interrupted; the members that ended are kept: run the same "
              "command again to go on", file=sys.stderr)
        return EXIT_INTERRUPTED
    out = os.path.abspath(args.out)
    failed = summary.failed_members
    print(f"{summary.total} members: {summary.total - len(failed)} ended normally, "
          f"{len(failed)} failed ({summary.ran} run now, {summary.skipped} complete before)")
    for name in failed:
        message = summary.records.get(name, {}).get("message", "")
        print(f"  member {name} failed: {message}")
    print(f"Results in {os.path.join(out, 'ensemble.csv')}, statistics.csv, members.csv and "
          "ensemble.html")
    return EXIT_FAILED if failed else EXIT_OK
