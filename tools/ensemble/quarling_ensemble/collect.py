"""Collects the members of a study directory into ensemble.csv, members.csv,
statistics.csv and ensemble.html."""

from __future__ import annotations

import csv
import io
import os

from . import stats
from .member import read_status

# The field quantities of the statistics: name, title, and how each is made
# from history.csv columns, found by the name before the unit in the header.
QUANTITIES = [
    ("FOPT", "Field cumulative oil", stats.CUMULATIVE),
    ("FOPR", "Field oil rate", stats.RATE),
    ("FWCT", "Field water cut", stats.RATE),
    ("FGOR", "Field producing GOR", stats.RATE),
    ("FPR", "Field average pressure", stats.LEVEL),
]
COLUMNS = {"FOPT": "cumulative oil", "FOPR": "oil rate", "FGOR": "GOR",
           "FPR": "average pressure"}


def split_header(name: str) -> tuple[str, str]:
    """'oil rate (STB/D)' -> ('oil rate', 'STB/D')."""
    name = name.strip()
    if name.endswith(")") and " (" in name:
        k = name.rindex(" (")
        return name[:k], name[k + 2:-1]
    return name, ""


class History:
    """One member's history.csv: its header and rows as the program wrote them."""

    def __init__(self, text: str):
        lines = text.splitlines()
        self.header = next(csv.reader(lines[:1]), [])
        self.lines = [line for line in lines[1:] if line]  # as written, for ensemble.csv
        self.rows = list(csv.reader(self.lines))
        self.index = {}
        self.units = {}
        for k, name in enumerate(self.header):
            base, unit = split_header(name)
            self.index.setdefault(base, k)
            self.units.setdefault(base, unit)
        self.days = self.column("days") or []
        self.quantities = self.series()

    def column(self, base: str) -> list[float] | None:
        k = self.index.get(base)
        if k is None:
            return None
        try:
            return [float(r[k]) for r in self.rows]
        except (ValueError, IndexError):
            return None

    def series(self) -> dict[str, tuple[list[float], str]]:
        """The statistics quantities of this member with their units."""
        out = {}
        for q, column in COLUMNS.items():
            values = self.column(column)
            if values is not None:
                out[q] = (values, self.units[column])
        oil, water = self.column("oil rate"), self.column("water rate")
        if oil is not None and water is not None:
            out["FWCT"] = ([w / (o + w) if o + w > 0.0 else 0.0 for o, w in zip(oil, water)],
                           "fraction")
        return out


def read_history(member_dir: str) -> History | None:
    try:
        with open(os.path.join(member_dir, "results", "history.csv"), encoding="utf-8") as f:
            return History(f.read())
    except OSError:
        return None


def load_member(out_dir: str, name: str, record: dict | None = None):
    """A member's status record and, when it ended normally, its history."""
    d = os.path.join(out_dir, "members", name)
    record = record or read_status(d) or {"status": "missing", "message": "not run"}
    return record, read_history(d) if record.get("status") == "ok" else None


def _num(v: float) -> str:
    return format(v, ".9g")


def _write_csv(path: str, header: list[str], rows) -> None:
    tmp = path + ".tmp"
    with open(tmp, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(header)
        w.writerows(rows)
    os.replace(tmp, path)


def collect(study, out_dir: str, loaded: dict | None = None) -> dict:
    """Writes the collected files; returns what the report needs. loaded:
    members already read (name -> load_member's answer), as the runner reads
    them while the others still run."""
    from . import report
    names = study.parameter_names + study.derived_names
    members = []
    history_header: list[str] = []
    loaded = loaded or {}
    for number in range(1, len(study.members) + 1):
        name = study.member_name(number)
        record, history = loaded.get(name) or load_member(out_dir, name)
        if history:
            for h in history.header:
                if h not in history_header:
                    history_header.append(h)
        members.append((name, study.members[number - 1], record, history))

    # ensemble.csv: a member's history lines go in as the program wrote them,
    # after its member, status and parameter columns.
    path = os.path.join(out_dir, "ensemble.csv")
    with open(path + ".tmp", "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["member", "status"] + names + history_header)
        for name, values, record, history in members:
            head = [name, record.get("status", "")] + [values[k] for k in names]
            if not history or not history.rows:
                w.writerow(head + [""] * len(history_header))
            elif history.header == history_header:
                prefix = io.StringIO()
                csv.writer(prefix, lineterminator="").writerow(head + [""])
                text = prefix.getvalue()
                f.writelines(text + line + "\n" for line in history.lines)
            else:
                where = [history.header.index(h) if h in history.header else None
                         for h in history_header]
                w.writerows(head + [r[k] if k is not None and k < len(r) else "" for k in where]
                            for r in history.rows)
    os.replace(path + ".tmp", path)

    # Every ok member's series; the common axis ends at the latest end.
    series = {}
    end = 0.0
    for name, values, record, history in members:
        if history is None or not history.days:
            continue
        series[name] = (history.days, history.quantities)
        end = max(end, history.days[-1])
    axis = stats.time_axis(end, study.time_points) if series else []
    statistics_rows = []
    fans = {}
    for q, title, how in QUANTITIES:
        unit = next((s[q][1] for _, s in series.values() if q in s), "")
        on_axis = [stats.resample(days, s[q][0], axis, how)
                   for days, s in series.values() if q in s]
        fan = []
        for k, t in enumerate(axis):
            at_t = [v[k] for v in on_axis if v[k] is not None]
            if not at_t:
                continue
            summary = stats.summarize(at_t)
            fan.append((t, len(at_t), summary))
            statistics_rows.append([q, unit, _num(t), len(at_t)] +
                                   [_num(summary[k]) for k in ("mean", "P10", "P50", "P90")])
        fans[q] = (title, unit, fan)
    _write_csv(os.path.join(out_dir, "statistics.csv"),
               ["quantity", "unit", "days", "members", "mean", "P10", "P50", "P90"],
               statistics_rows)

    # Final values per member and the tornado of the final FOPT.
    final = {}
    for name, (days, s) in series.items():
        if "FOPT" in s and s["FOPT"][0]:
            final[name] = s["FOPT"][0][-1]
    by_name = {name: values for name, values, _, _ in members}
    xs = {k: [float(by_name[m][k]) for m in final] for k in study.varied}
    base, bars = stats.tornado(xs, list(final.values()))

    member_rows = []
    for name, values, record, history in members:
        member_rows.append([name, record.get("status", ""),
                            "" if record.get("exit_status") is None else record["exit_status"],
                            "" if record.get("seconds") is None else record["seconds"],
                            record.get("end_reason", "") or record.get("message", "")]
                           + [values[k] for k in names]
                           + [_num(final[name]) if name in final else ""])
    fopt_unit = fans["FOPT"][1]
    _write_csv(os.path.join(out_dir, "members.csv"),
               ["member", "status", "exit status", "seconds", "end reason"] + names
               + [f"final FOPT ({fopt_unit})" if fopt_unit else "final FOPT"], member_rows)

    failed = [(name, record.get("message", "")) for name, _, record, _ in members
              if record.get("status") != "ok"]
    page = report.render_page(study, fans, (base, bars, fopt_unit), len(members), failed)
    tmp = os.path.join(out_dir, "ensemble.html.tmp")
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp, os.path.join(out_dir, "ensemble.html"))
    return {"fans": fans, "tornado": (base, bars), "failed": failed}
