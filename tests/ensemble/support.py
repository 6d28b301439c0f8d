"""Paths and small fixtures shared by the ensemble tool's tests.

CTest passes QUARLING_EXE (the built executable), QUARLING_ENSEMBLE (the
entry script beside it) and QUARLING_SOURCE (the source tree)."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("QUARLING_SOURCE",
                        os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")))
EXE = os.environ.get("QUARLING_EXE", os.path.join(SOURCE, "build", "quarling"))
ENTRY = os.environ.get("QUARLING_ENSEMBLE", os.path.join(SOURCE, "build", "quarling-ensemble"))
WATERFLOOD = os.path.join(SOURCE, "examples", "waterflood.dat")
sys.path.insert(0, os.path.join(SOURCE, "tools", "ensemble"))

# Lines of examples/waterflood.dat that the test templates turn into placeholders.
KX_LINE = "250.0 90.0                                KX PER LAYER, MD\n"
INJ_CARD_1 = "INJ1   1  2       0.0    -450.0       0.0       0.0\n"


def skip_without_dask():
    """Exit status 77 (CTest's skip) when Dask distributed is missing."""
    try:
        import distributed  # noqa: F401
    except ImportError:
        print("SKIPPED: Dask distributed is not installed (Debian package python3-distributed)")
        sys.exit(77)


def waterflood_text() -> str:
    with open(WATERFLOOD, encoding="utf-8") as f:
        return f.read()


def write(path: str, text: str) -> str:
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def make_template(directory: str, kx="{{KX1:.1f}}", inj="{{INJ:10.1f}}") -> str:
    """The example waterflood with its layer-1 permeability and its first
    injection rate as placeholders."""
    text = waterflood_text()
    assert KX_LINE in text and INJ_CARD_1 in text
    text = text.replace(KX_LINE, f"{kx} 90.0   KX PER LAYER, MD\n")
    text = text.replace(INJ_CARD_1, f"INJ1   1  2       0.0{inj}       0.0       0.0\n")
    return write(os.path.join(directory, "template.dat"), text)


def expected_deck(kx: str, inj: str) -> str:
    """The deck a member with these written values must run."""
    text = waterflood_text()
    text = text.replace(KX_LINE, f"{kx} 90.0   KX PER LAYER, MD\n")
    return text.replace(INJ_CARD_1, f"INJ1   1  2       0.0{inj}       0.0       0.0\n")


def make_study(directory: str, rows, kx="{{KX1:.1f}}", inj="{{INJ:10.1f}}",
               extra: str = "") -> str:
    """A study of the test template with a member table of (KX1, INJ) rows."""
    make_template(directory, kx, inj)
    write(os.path.join(directory, "members.csv"),
          "KX1,INJ\n" + "".join(f"{a},{b}\n" for a, b in rows))
    return write(os.path.join(directory, "study.toml"),
                 '[study]\nname = "test"\ntemplate = "template.dat"\ntable = "members.csv"\n'
                 + extra)


def slow_wrapper(directory: str, seconds: float, log: str) -> str:
    """An executable that logs each run's directory, waits, then runs quarling."""
    path = os.path.join(directory, "slow-quarling")
    write(path, f'#!/bin/sh\n[ "$1" = --help ] && exec "{EXE}" "$@"\n'
                f'echo "$PWD" >> "{log}"\nsleep {seconds}\nexec "{EXE}" "$@"\n')
    os.chmod(path, 0o755)
    return path


def started_members(log: str) -> list[str]:
    """Member names of the runs the wrapper logged, in order."""
    try:
        with open(log, encoding="utf-8") as f:
            return [os.path.basename(os.path.dirname(line.strip())) for line in f if line.strip()]
    except FileNotFoundError:
        return []


def run_alone(deck_text: str, directory: str) -> dict:
    """One separate run of the executable, as a user would do it."""
    os.makedirs(directory)
    write(os.path.join(directory, "deck.dat"), deck_text)
    done = subprocess.run([EXE, "--results", "results", "deck.dat", "listing.lst"],
                          cwd=directory, stdin=subprocess.DEVNULL, capture_output=True)
    files = {}
    for rel in ["listing.lst"] + [os.path.join("results", n)
                                  for n in sorted(os.listdir(os.path.join(directory, "results")))]:
        with open(os.path.join(directory, rel), "rb") as f:
            files[rel] = f.read()
    return {"exit": done.returncode, "files": files}


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quarling-ensemble-test-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
