"""Runs the members of a study on a Dask distributed cluster.

By default an embedded LocalCluster with one single-threaded worker process
per core; with a scheduler address, an existing cluster of any deployment
Dask supports. The study directory is the checkpoint: members whose
status.json says "ok" (and whose deck is the one the study renders now) are
not run again.
"""

from __future__ import annotations

import logging
import os
import shutil
import subprocess
import sys
import time
import uuid
from dataclasses import dataclass, field

from . import member as member_module
from .member import WORK_PREFIX, read_status, run_member, write_failure
from .study import Study, render_all


class StudyRefused(Exception):
    """The study cannot start: nothing has been run."""


class Interrupted(Exception):
    """The study was interrupted; the members that ended are kept."""


@dataclass
class Progress:
    total: int
    skipped: int = 0  # complete from an earlier run
    done: int = 0  # ended in this run (ok or failed)
    failed: int = 0
    running: int = 0
    started: float = field(default_factory=time.monotonic)

    @property
    def remaining(self) -> int:
        return self.total - self.skipped - self.done

    def eta_seconds(self) -> float | None:
        if self.done == 0:
            return None
        return (time.monotonic() - self.started) / self.done * self.remaining


@dataclass
class RunSummary:
    total: int
    skipped: int
    ran: int
    failed_members: list[str]
    records: dict  # member name -> status record


def default_executable() -> str | None:
    """The quarling of this tree's build (tools/ensemble/../../build), else
    the one on PATH."""
    here = os.path.dirname(os.path.abspath(__file__))
    built = os.path.normpath(os.path.join(here, "..", "..", "..", "build", "quarling"))
    if os.access(built, os.X_OK):
        return built
    return shutil.which("quarling")


def writes_summary_files(executable: str) -> bool:
    """True when the program's usage offers --eclipse (summary files)."""
    try:
        done = subprocess.run([executable, "--help"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
    except (OSError, subprocess.SubprocessError) as e:
        raise StudyRefused(f"cannot run {executable}: {e}") from None
    return "--eclipse" in done.stdout.decode("utf-8", errors="replace")


def format_duration(seconds: float) -> str:
    seconds = int(round(seconds))
    h, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    return f"{h}:{m:02d}:{s:02d}" if h else f"{m}:{s:02d}"


class ProgressLine:
    """One line on the terminal, redrawn in place; a new line every tenth of
    the study when the output is not a terminal."""

    def __init__(self, stream):
        self.stream = stream
        self.tty = hasattr(stream, "isatty") and stream.isatty()
        self.last_draw = 0.0
        self.last_tenth = -1
        self.last_finished = -1

    def text(self, p: Progress) -> str:
        finished = p.skipped + p.done
        width = 30
        filled = width * finished // p.total if p.total else width
        eta = p.eta_seconds()
        left = format_duration(eta) if eta is not None else "?"
        return (f"[{'#' * filled}{'.' * (width - filled)}] {finished}/{p.total} done, "
                f"{p.running} running, {p.failed} failed, {left} left")

    def update(self, p: Progress, final: bool = False) -> None:
        now = time.monotonic()
        if self.tty:
            if final or now - self.last_draw >= 0.1:
                self.stream.write("\r" + self.text(p) + ("\n" if final else ""))
                self.stream.flush()
                self.last_draw = now
            return
        finished = p.skipped + p.done
        tenth = 10 * finished // p.total if p.total else 10
        if tenth > self.last_tenth or (final and finished != self.last_finished):
            self.last_tenth = tenth
            self.last_finished = finished
            self.stream.write(self.text(p) + "\n")
            self.stream.flush()


def _task(study: Study, number: int, deck: str, out_dir: str, executable: str,
          eclipse: bool) -> dict:
    name = study.member_name(number)
    return {"name": name, "member_dir": os.path.join(out_dir, "members", name), "deck": deck,
            "executable": executable, "eclipse_base": f"M{name}" if eclipse else None,
            "timeout": study.timeout, "parameters": study.members[number - 1]}


def plan(study: Study, out_dir: str, executable: str, eclipse: bool):
    """Renders every deck (refusing the study when a value does not fit) and
    splits the members into those complete from an earlier run and those to
    run."""
    from .template import TemplateError
    try:
        decks = render_all(study)
    except TemplateError as e:
        raise StudyRefused(f"refused, nothing was run:\n{e}") from None
    done, todo = {}, []
    for number, deck in enumerate(decks, start=1):
        task = _task(study, number, deck, out_dir, executable, eclipse)
        record = read_status(task["member_dir"])
        if record is not None and record.get("status") == "ok":
            try:
                with open(os.path.join(task["member_dir"], "deck.dat"), encoding="utf-8") as f:
                    same = f.read() == deck
            except OSError:
                same = False
            if not same:
                raise StudyRefused(
                    f"refused, nothing was run: member {task['name']} in {out_dir} was run with "
                    "another deck than the study gives now (the study or its template changed); "
                    "use a new --out directory")
            done[task["name"]] = record
        else:
            todo.append(task)
    return done, todo


def start_client(workers: int | None, scheduler: str | None):
    """A client of the given scheduler, or of a new LocalCluster on the
    loopback interface; returns (client, cluster or None)."""
    import dask
    from distributed import Client, LocalCluster
    if scheduler:
        return Client(scheduler), None
    if workers:
        n = workers
    elif hasattr(os, "sched_getaffinity"):
        n = len(os.sched_getaffinity(0))
    else:
        n = os.cpu_count() or 1
    # Members are short and all alike: hand each worker a few at a time so it
    # never waits on the scheduler between two of them.
    with dask.config.set({"distributed.scheduler.worker-saturation": 2.0}):
        cluster = LocalCluster(n_workers=n, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None,
                               silence_logs=logging.ERROR)
    return Client(cluster), cluster


def run_members(study: Study, out_dir: str, *, executable: str | None = None,
                workers: int | None = None, scheduler: str | None = None, client=None,
                on_progress=None, on_member=None, stream=sys.stderr) -> RunSummary:
    out_dir = os.path.abspath(out_dir)
    executable = executable or study.executable or default_executable()
    if not executable:
        raise StudyRefused("no quarling executable: give --quarling PATH")
    executable = os.path.abspath(executable)
    eclipse = writes_summary_files(executable)
    done, todo = plan(study, out_dir, executable, eclipse)
    os.makedirs(os.path.join(out_dir, "members"), exist_ok=True)

    progress = Progress(total=len(study.members), skipped=len(done))
    line = ProgressLine(stream)
    records = dict(done)
    failed = [name for name, r in records.items() if r.get("status") != "ok"]
    if todo:
        try:
            from distributed import as_completed
        except ImportError:
            raise StudyRefused("Dask distributed is not installed (Debian package "
                               "python3-distributed; `make deps` installs it)") from None
        own_client, own_cluster = client is None, None
        if scheduler:
            # Workers elsewhere get the member code with each task, so they
            # need Python and Dask only.
            try:
                import cloudpickle
                cloudpickle.register_pickle_by_value(member_module)
            except (ImportError, AttributeError, ValueError):
                pass
        token = uuid.uuid4().hex[:8]
        futures = {}
        try:
            if own_client:
                client, own_cluster = start_client(workers, scheduler)
            # One call for all members: Dask handles a graph of them at once.
            keys = [f"quarling-member-{task['name']}-{token}" for task in todo]
            submitted = client.map(run_member, todo, key=keys, retries=study.retries, pure=False)
            futures = dict(zip(submitted, todo))
            threads = sum(client.nthreads().values()) or 1
            progress.started = time.monotonic()
            progress.running = min(threads, progress.remaining)
            line.update(progress)
            checked = time.monotonic()
            # The results come with the futures, gathered by Dask's own loop.
            for future, result in as_completed(futures, with_results=True, raise_errors=False):
                task = futures[future]
                if future.status == "finished" and isinstance(result, dict):
                    record = result
                else:  # every attempt ended without a result: (type, exception, traceback)
                    error = result[1] if isinstance(result, tuple) else result
                    record = write_failure(task, f"{type(error).__name__}: {error}")
                records[task["name"]] = record
                progress.done += 1
                if record.get("status") != "ok":
                    progress.failed += 1
                    failed.append(task["name"])
                if time.monotonic() - checked > 2.0:
                    threads = sum(client.nthreads().values()) or threads
                    checked = time.monotonic()
                progress.running = min(threads, progress.remaining)
                line.update(progress)
                if on_member:
                    on_member(task["name"], record)
                if on_progress:
                    on_progress(progress, client)
        except KeyboardInterrupt:
            if futures:
                client.cancel(list(futures))
            progress.running = 0
            line.update(progress, final=True)
            raise Interrupted(f"interrupted: {progress.skipped + progress.done} of "
                              f"{progress.total} members have ended; run the same command "
                              "again to run the others") from None
        finally:
            if own_client and client is not None:
                client.close()
            if own_cluster is not None:
                own_cluster.close()
        line.update(progress, final=True)
    for task in todo:
        cleanup_work_dirs(task["member_dir"])
    failed.sort()
    return RunSummary(total=progress.total, skipped=progress.skipped, ran=progress.done,
                      failed_members=failed, records=records)


def cleanup_work_dirs(member_dir: str) -> None:
    """Removes what attempts on lost workers left behind."""
    try:
        entries = os.listdir(member_dir)
    except OSError:
        return
    for entry in entries:
        if entry.startswith(WORK_PREFIX):
            shutil.rmtree(os.path.join(member_dir, entry), ignore_errors=True)
