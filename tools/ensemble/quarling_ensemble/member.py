"""One member's run, as a worker does it. Standard library only, so that a
worker needs nothing but Python and Dask.

The member directory holds the rendered deck, the listing, the results and
summary files and, written last, status.json. An attempt runs in a work
directory of its own inside the member directory and moves its files into
place under a lock only when the program has ended, so an attempt that dies
with its worker leaves nothing half-written in place, and two attempts of one
member (Dask may start a member again when a worker is lost) cannot mix their
files. status.json is written atomically after everything else: a member
whose status.json says "ok" is complete.
"""

from __future__ import annotations

import contextlib
import fcntl
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time

STATUS = "status.json"
LOCK = ".lock"
WORK_PREFIX = ".run-"
STOP_LINE = "Stop - Program terminated."
PROMPTS = ("ENTER INPUT DATA FILE NAME", "ENTER OUTPUT DATA FILE NAME")
# A console line that starts with one of these prefixes is the program's own
# statement of why the run ended, and is taken as the end reason wherever it
# stands ("Run ended: TMAX (730 days) reached after step 67, day 730"). Without
# such a line (an older program), the end reason is what it printed between
# its prompts and its closing line (a deck reading error, the count of fatal
# errors, a file that could not be opened), and empty after a normal end.
END_REASON_PREFIXES: tuple[str, ...] = ("Run ended: ",)
WARNING_PREFIX = "Warning: "


def end_reason(console: str, prefixes: tuple[str, ...] = END_REASON_PREFIXES) -> str:
    lines = [line.strip() for line in console.splitlines()]
    for line in lines:
        if prefixes and line.startswith(prefixes):
            return line
    stop = len(lines)
    for k in range(len(lines) - 1, -1, -1):
        if lines[k] == STOP_LINE:
            stop = k
            break
    picked: list[str] = []
    for line in reversed(lines[:stop]):
        if any(p in line for p in PROMPTS):
            break
        # The end-of-run warnings about the physical range and the balances
        # follow a normal end too; they are not why the run ended.
        if line and not line.startswith(WARNING_PREFIX):
            picked.append(line)
    return " ".join(reversed(picked))


def write_json_atomic(path: str, data: dict) -> None:
    fd, tmp = tempfile.mkstemp(prefix=os.path.basename(path) + ".", dir=os.path.dirname(path))
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
        os.replace(tmp, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(tmp)
        raise


def _remove(path: str) -> None:
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    elif os.path.lexists(path):
        os.unlink(path)


@contextlib.contextmanager
def member_lock(member_dir: str):
    with open(os.path.join(member_dir, LOCK), "a") as f:
        fcntl.flock(f, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(f, fcntl.LOCK_UN)


def status_record(task: dict, **fields) -> dict:
    record = {"member": task["name"], "status": "failed", "exit_status": None,
              "end_reason": "", "message": "", "seconds": None,
              "parameters": task["parameters"]}
    record.update(fields)
    return record


def run_member(task: dict) -> dict:
    """Runs one member; returns its status record (also written to
    status.json). task: name, member_dir, deck, executable, eclipse_base
    (None without summary files), timeout, parameters."""
    member_dir = task["member_dir"]
    os.makedirs(member_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix=WORK_PREFIX, dir=member_dir)
    started = time.time()
    try:
        with open(os.path.join(work, "deck.dat"), "w", encoding="utf-8") as f:
            f.write(task["deck"])
        args = [task["executable"], "--results", "results"]
        if task.get("eclipse_base"):
            os.mkdir(os.path.join(work, "eclipse"))
            args += ["--eclipse", "eclipse/" + task["eclipse_base"]]
        args += ["deck.dat", "listing.lst"]
        t0 = time.monotonic()
        try:
            done = subprocess.run(args, cwd=work, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=task.get("timeout"))
            seconds = time.monotonic() - t0
            console = done.stdout.decode("utf-8", errors="replace")
            reason = end_reason(console)
            fields = {"status": "ok" if done.returncode == 0 else "failed",
                      "exit_status": done.returncode, "end_reason": reason,
                      "message": "" if done.returncode == 0 else
                      (reason or f"exit status {done.returncode}")}
        except subprocess.TimeoutExpired as e:
            seconds = time.monotonic() - t0
            console = (e.stdout or b"").decode("utf-8", errors="replace")
            fields = {"message": f"no end after {task.get('timeout'):g} s: the run was stopped"}
        except OSError as e:
            seconds = time.monotonic() - t0
            console = ""
            fields = {"message": f"cannot run {task['executable']}: {e.strerror}"}
        record = status_record(task, seconds=round(seconds, 6), console=console,
                               host=socket.gethostname(), started=started,
                               finished=time.time(), **fields)
        with member_lock(member_dir):
            # The member directory becomes exactly what this attempt wrote.
            for entry in os.listdir(member_dir):
                if entry != LOCK and not entry.startswith(WORK_PREFIX):
                    _remove(os.path.join(member_dir, entry))
            for entry in os.listdir(work):
                os.replace(os.path.join(work, entry), os.path.join(member_dir, entry))
            write_json_atomic(os.path.join(member_dir, STATUS), record)
        return record
    finally:
        shutil.rmtree(work, ignore_errors=True)


def write_failure(task: dict, message: str) -> dict:
    """Records a member that no attempt could run to an end (its worker died
    too often, or the worker could not write its files)."""
    record = status_record(task, message=message, finished=time.time())
    try:
        os.makedirs(task["member_dir"], exist_ok=True)
        with member_lock(task["member_dir"]):
            write_json_atomic(os.path.join(task["member_dir"], STATUS), record)
    except OSError as e:  # the record still reaches members.csv and the summary
        record["message"] += f" (its status.json cannot be written: {e.strerror})"
    return record


def read_status(member_dir: str) -> dict | None:
    try:
        with open(os.path.join(member_dir, STATUS), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None
