#!/usr/bin/python3
"""The first SPE comparative case run by QUARLING and by OPM Flow, compared
through their summary files.

    scripts/validate_spe1.py [--quarling build/quarling] [--work DIR] [--out DIR]

Runs examples/spe1.dat with QUARLING (--eclipse) and examples/SPE1CASE1.DATA
with OPM Flow, reads both summaries with opm-common's ESmry reader, and writes
into --out (default build/validation):

    spe1_comparison.md   the table of docs/validation.md: FOPR, FGOR, FPR and
                         the two wells' bottom-hole pressures at the end of
                         every year, the totals after ten years and the
                         differences over the whole run;
    spe1_comparison.png  the four quantities over the ten years.

`--out docs` renews the figure of docs/validation.md. The runs go to --work
(default build/validation). Needs the Debian packages
libopm-simulators-bin (flow), python3-opm-common and python3-matplotlib.
"""

import argparse
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DAYS_PER_YEAR = 365.25
YEARS = 10


def fail(message):
    sys.exit("validate_spe1: " + message)


def imports():
    try:
        from opm.io.ecl import ESmry  # noqa: F401
    except ImportError:
        fail("the opm-common Python reader is missing: apt-get install python3-opm-common")
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot  # noqa: F401
    except ImportError:
        fail("matplotlib is missing: apt-get install python3-matplotlib")
    try:
        import numpy  # noqa: F401
    except ImportError:
        fail("numpy is missing: apt-get install python3-numpy")


def run(command, log):
    with open(log, "w") as out:
        status = subprocess.call(command, stdout=out, stderr=subprocess.STDOUT,
                                 stdin=subprocess.DEVNULL)
    if status != 0:
        fail("%s ended with status %d (see %s)" % (" ".join(command), status, log))


def run_quarling(exe, work):
    listing = os.path.join(work, "spe1.lst")
    if os.path.exists(listing):
        os.remove(listing)  # the listing is always a new file
    base = os.path.join(work, "quarling", "SPE1")
    run([exe, "--eclipse", base, os.path.join(ROOT, "examples", "spe1.dat"), listing],
        os.path.join(work, "quarling.log"))
    return base + ".SMSPEC"


def run_flow(work):
    flow = shutil.which("flow")
    if flow is None:
        fail("OPM Flow is missing: apt-get install libopm-simulators-bin")
    out = os.path.join(work, "flow")
    os.makedirs(out, exist_ok=True)
    run([flow, os.path.join(ROOT, "examples", "SPE1CASE1.DATA"), "--output-dir=" + out],
        os.path.join(work, "flow.log"))
    version = subprocess.run([flow, "--version"], capture_output=True, text=True).stdout.strip()
    return os.path.join(out, "SPE1CASE1.SMSPEC"), version or "flow"


class Summary:
    def __init__(self, path):
        import numpy as np
        from opm.io.ecl import ESmry
        self.smry = ESmry(path)
        self.time = np.array(self.smry["TIME"], dtype=float)

    def __call__(self, key):
        import numpy as np
        return np.array(self.smry[key], dtype=float)

    def at(self, key, days):
        """The value of the step that ends at `days` (both runs end steps on the years)."""
        import numpy as np
        n = int(np.argmin(np.abs(self.time - days)))
        if abs(self.time[n] - days) > 1e-3:
            fail("no step ends at day %g" % days)
        return self(key)[n]

    def on(self, key, times):
        import numpy as np
        return np.interp(times, self.time, self(key))


QUANTITIES = [
    ("FOPR", "Field oil rate", "STB/D", "%.0f"),
    ("FGOR", "Field gas/oil ratio", "MSCF/STB", "%.3f"),
    ("FPR", "Average pressure", "psia", "%.1f"),
    ("WBHP:PROD", "Producer BHP", "psia", "%.1f"),
    ("WBHP:INJ", "Injector BHP", "psia", "%.1f"),
]


def table(flow, quarling, version):
    import numpy as np
    lines = ["Reference: %s on `examples/SPE1CASE1.DATA`; QUARLING on `examples/spe1.dat`." % version,
             "Each cell: reference / QUARLING (difference in percent of the reference).", ""]
    header = "| Year | " + " | ".join("%s (%s)" % (k, u) for k, _, u, _ in QUANTITIES) + " |"
    lines += [header, "|" + "---|" * (len(QUANTITIES) + 1)]
    for year in range(1, YEARS + 1):
        days = year * DAYS_PER_YEAR
        cells = []
        for key, _, _, fmt in QUANTITIES:
            a, b = flow.at(key, days), quarling.at(key, days)
            diff = (b / a - 1.0) * 100.0 if a != 0.0 else 0.0
            cells.append((fmt + " / " + fmt + " (%+.1f)") % (a, b, diff))
        lines.append("| %d | %s |" % (year, " | ".join(cells)))
    end = YEARS * DAYS_PER_YEAR
    lines += ["", "| After ten years | Reference | QUARLING | Difference |", "|---|---|---|---|"]
    for key, label, unit in [("FOPT", "Cumulative oil", "MMSTB"), ("FGPT", "Cumulative gas", "BSCF")]:
        a, b = flow.at(key, end) * 1e-6, quarling.at(key, end) * 1e-6
        lines.append("| %s (%s) | %.3f | %.3f | %+.2f %% |" % (label, unit, a, b, (b / a - 1) * 100))
    # Over the whole run: QUARLING's steps against the reference between its
    # report steps (leaving out the first month, where the rates settle).
    times = quarling.time[quarling.time > 30.0]
    lines += ["", "| Over the ten years (after day 30) | RMS difference | Largest difference |",
              "|---|---|---|"]
    for key, label, _, _ in QUANTITIES:
        ref = flow.on(key, times)
        rel = (quarling.on(key, times) - ref) / ref
        lines.append("| %s (%s) | %.1f %% | %.1f %% |" % (label, key, 100 * np.sqrt(np.mean(rel ** 2)),
                                                         100 * np.max(np.abs(rel))))
    return "\n".join(lines) + "\n"


def plot(flow, quarling, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, axes = plt.subplots(2, 2, figsize=(11, 7.5), dpi=100)
    panels = [
        (axes[0][0], [("FOPR", "")], "Field oil production rate (STB/D)"),
        (axes[0][1], [("FGOR", "")], "Field producing gas/oil ratio (MSCF/STB)"),
        (axes[1][0], [("FPR", "")], "Average reservoir pressure (psia)"),
        (axes[1][1], [("WBHP:INJ", "injector "), ("WBHP:PROD", "producer ")],
         "Bottom-hole pressures (psia)"),
    ]
    for ax, keys, title in panels:
        highest = 0.0
        for key, who in keys:
            colour = "#c62828" if key == "WBHP:INJ" else "#1565c0"
            ax.plot(flow.time / DAYS_PER_YEAR, flow(key), color=colour, linewidth=3.0, alpha=0.45,
                    label=who + "OPM Flow")
            ax.plot(quarling.time / DAYS_PER_YEAR, quarling(key), color=colour, linewidth=1.2,
                    linestyle="--", label=who + "QUARLING")
            # The first month stays out of the scale: a rate-specified injector
            # into a block without gas has no gas mobility yet, and QUARLING's
            # calculated bottom-hole pressure of those first steps is huge.
            for s in (flow, quarling):
                highest = max(highest, float(s(key)[s.time > 30.0].max()))
        if len(keys) > 1:
            ax.set_ylim(0.0, highest * 1.08)
        ax.set_title(title, fontsize=11)
        ax.set_xlabel("Time (years)")
        ax.set_xlim(0, YEARS)
        ax.grid(True, color="#dddddd")
        ax.legend(fontsize=8, loc="best")
    fig.suptitle("SPE1 case 1: QUARLING (examples/spe1.dat) and OPM Flow (examples/SPE1CASE1.DATA)",
                 fontsize=12)
    fig.tight_layout()
    fig.savefig(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--quarling", default=os.path.join(ROOT, "build", "quarling"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "validation"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "validation"),
                        help="directory of the runs")
    args = parser.parse_args()
    imports()
    if not os.access(args.quarling, os.X_OK):
        fail("no QUARLING executable at %s (run make first)" % args.quarling)
    work = os.path.abspath(args.work)
    out = os.path.abspath(args.out)
    os.makedirs(work, exist_ok=True)
    os.makedirs(out, exist_ok=True)
    quarling = Summary(run_quarling(os.path.abspath(args.quarling), work))
    flow_path, version = run_flow(work)
    flow = Summary(flow_path)
    text = table(flow, quarling, version)
    with open(os.path.join(out, "spe1_comparison.md"), "w") as f:
        f.write(text)
    plot(flow, quarling, os.path.join(out, "spe1_comparison.png"))
    sys.stdout.write(text)
    print("\nWritten: %s and %s" % (os.path.join(out, "spe1_comparison.md"),
                                    os.path.join(out, "spe1_comparison.png")))


if __name__ == "__main__":
    main()
