#!/usr/bin/python3
"""The first SPE comparative case 2 (gas injection with re-dissolution) run by
QUARLING with REPRS 0 and REPRS 2 and by OPM Flow, compared through their
summary files.

    scripts/validate_spe1_case2.py [--quarling build/quarling] [--reference DECK] [--work DIR]

Runs examples/spe1_case2.dat (REPRS 2) and the same deck with REPRS 0 with
QUARLING (--eclipse), examples/SPE1CASE2.DATA (case 1 without DRSDT) with OPM Flow, and prints the table of docs/validation.md: cumulative
oil and gas, average pressure and GOR at the end of every year, and the worst
yearly differences. Uses the summary reader of scripts/validate_spe1.py; needs
libopm-simulators-bin (flow) and python3-opm-common.
"""

import argparse
import importlib.util
import os
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_spec = importlib.util.spec_from_file_location("validate_spe1",
                                               os.path.join(ROOT, "scripts", "validate_spe1.py"))
v = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(v)

KEYS = [("FOPT", 1e-6, "%.3f"), ("FGPT", 1e-6, "%.1f"), ("FPR", 1.0, "%.0f"), ("FGOR", 1.0, "%.2f")]


def run_quarling(exe, work, deck, name):
    out = os.path.join(work, name)
    os.makedirs(out, exist_ok=True)
    listing = os.path.join(work, name + ".lst")
    if os.path.exists(listing):
        os.remove(listing)  # the listing is always a new file
    base = os.path.join(out, "SPE1")
    v.run([exe, "--eclipse", base, deck, listing], os.path.join(work, name + ".log"))
    return v.Summary(base + ".SMSPEC")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--quarling", default=os.path.join(ROOT, "build", "quarling"))
    parser.add_argument("--reference", default=os.path.join(ROOT, "examples", "SPE1CASE2.DATA"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "validation_case2"))
    args = parser.parse_args()
    v.imports()
    os.makedirs(args.work, exist_ok=True)
    deck2 = os.path.join(ROOT, "examples", "spe1_case2.dat")
    with open(deck2) as f:
        text = f.read()
    deck0 = os.path.join(args.work, "spe1_case2_reprs0.dat")
    with open(deck0, "w") as f:
        f.write(text.replace("\n0.000046 -0.0000232 0.0 9014.7 2\n", "\n0.000046 -0.0000232 0.0 9014.7 0\n"))
    runs = {"REPRS 0": run_quarling(args.quarling, args.work, deck0, "reprs0"),
            "REPRS 2": run_quarling(args.quarling, args.work, deck2, "reprs2")}
    flow = shutil.which("flow")
    if flow is None:
        v.fail("OPM Flow is missing: apt-get install libopm-simulators-bin")
    out = os.path.join(args.work, "flow")
    os.makedirs(out, exist_ok=True)
    v.run([flow, args.reference, "--output-dir=" + out], os.path.join(args.work, "flow.log"))
    ref = v.Summary(os.path.join(out, "SPE1CASE2.SMSPEC"))

    print("| Year | " + " | ".join("%s: reference / REPRS 0 / REPRS 2" % k for k, _, _ in KEYS) + " |")
    print("|" + "---|" * (len(KEYS) + 1))
    worst = {name: {k: 0.0 for k, _, _ in KEYS} for name in runs}
    for year in range(1, v.YEARS + 1):
        days = year * v.DAYS_PER_YEAR
        cells = []
        for key, scale, fmt in KEYS:
            a = ref.at(key, days)
            parts = [fmt % (a * scale)]
            for name, q in runs.items():
                b = q.at(key, days)
                diff = (b / a - 1.0) * 100.0 if a != 0.0 else 0.0
                if abs(diff) > abs(worst[name][key]):
                    worst[name][key] = diff
                parts.append((fmt + " (%+.1f %%)") % (b * scale, diff))
            cells.append(" / ".join(parts))
        print("| %d | %s |" % (year, " | ".join(cells)))
    print()
    print("| Worst yearly difference | " + " | ".join(k for k, _, _ in KEYS) + " |")
    print("|" + "---|" * (len(KEYS) + 1))
    for name in runs:
        print("| %s | %s |" % (name, " | ".join("%+.1f %%" % worst[name][k] for k, _, _ in KEYS)))


if __name__ == "__main__":
    main()
