"""Ensembles of QUARLING runs on a Dask distributed cluster.

    quarling-ensemble run STUDY.toml --out DIR [--workers N] [--scheduler tcp://HOST:PORT]
"""

__all__ = ["load_study", "run_study"]

from .study import load_study  # noqa: E402
from .cli import run_study  # noqa: E402
