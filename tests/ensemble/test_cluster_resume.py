"""An interrupted study, run again, runs only the members that had not ended."""

import collections
import json
import os
import signal
import subprocess
import sys
import time
import unittest

import support
from support import TempDirTest, make_study, slow_wrapper, started_members


def statuses(out):
    found = {}
    members = os.path.join(out, "members")
    for name in sorted(os.listdir(members)) if os.path.isdir(members) else []:
        try:
            with open(os.path.join(members, name, "status.json"), encoding="utf-8") as f:
                found[name] = json.load(f)
        except FileNotFoundError:
            pass
    return found


class ResumeTest(TempDirTest):
    def run_tool(self, study, out, wrapper, interrupt_after=None):
        tool = subprocess.Popen([sys.executable, support.ENTRY, "run", study, "--out", out,
                                 "--workers", "2", "--quarling", wrapper],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if interrupt_after is not None:
            deadline = time.monotonic() + 60
            while len(statuses(out)) < interrupt_after and time.monotonic() < deadline:
                time.sleep(0.05)
            tool.send_signal(signal.SIGINT)
        stdout, stderr = tool.communicate(timeout=60)
        return tool.returncode, stdout, stderr

    def test_only_the_missing_members_run_again(self):
        log = os.path.join(self.dir, "runs.log")
        wrapper = slow_wrapper(self.dir, 0.3, log)
        study = make_study(self.dir, [(200.0 + 10 * k, -450.0) for k in range(10)])
        out = os.path.join(self.dir, "out")
        status, _, stderr = self.run_tool(study, out, wrapper, interrupt_after=3)
        self.assertEqual(status, 130, stderr)
        self.assertIn("run the same command again to run the others", stderr)
        first = statuses(out)
        self.assertGreaterEqual(len(first), 3)
        self.assertLess(len(first), 10)
        self.assertFalse(os.path.exists(os.path.join(out, "ensemble.csv")))

        os.unlink(log)
        status, stdout, stderr = self.run_tool(study, out, wrapper)
        self.assertEqual(status, 0, stderr)
        again = started_members(log)
        self.assertEqual(sorted(again), sorted(set(f"{k:04d}" for k in range(1, 11)) - set(first)))
        self.assertEqual(max(collections.Counter(again).values()), 1)
        self.assertIn(f"({10 - len(first)} run now, {len(first)} complete before)", stdout)
        final = statuses(out)
        self.assertEqual(len(final), 10)
        for name, record in first.items():
            self.assertEqual(final[name], record)  # kept as the first run left it
        self.assertTrue(all(r["status"] == "ok" for r in final.values()))

    def test_a_changed_study_is_refused_in_an_old_directory(self):
        log = os.path.join(self.dir, "runs.log")
        wrapper = slow_wrapper(self.dir, 0, log)
        out = os.path.join(self.dir, "out")
        self.assertEqual(self.run_tool(make_study(self.dir, [(200.0, -450.0)]), out,
                                       wrapper)[0], 0)
        status, _, stderr = self.run_tool(make_study(self.dir, [(210.0, -450.0)]), out, wrapper)
        self.assertEqual(status, 1)
        self.assertIn("member 0001 in", stderr)
        self.assertIn("was run with another deck", stderr)
        self.assertEqual(len(started_members(log)), 1)


if __name__ == "__main__":
    support.skip_without_dask()
    unittest.main()
