"""A worker process killed while members run: its member runs again elsewhere,
and the study ends with every member exactly once."""

import collections
import csv
import io
import os
import signal
import time
import unittest

import support
from support import TempDirTest, make_study, slow_wrapper, started_members


class KilledWorkerTest(TempDirTest):
    def test_the_study_completes_with_every_member_once(self):
        from distributed import Client, LocalCluster
        from quarling_ensemble import run_study
        from quarling_ensemble.runner import writes_summary_files
        cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                               host="127.0.0.1", dashboard_address=None)
        client = Client(cluster)
        self.addCleanup(cluster.close)
        self.addCleanup(client.close)
        log = os.path.join(self.dir, "runs.log")
        study = make_study(self.dir, [(200.0 + 10 * k, -450.0) for k in range(8)])
        killed = []

        def kill_a_busy_worker(progress, client):
            if killed:
                return
            pids = client.run(os.getpid)
            for address, keys in client.processing().items():
                if keys and address in pids:
                    time.sleep(0.1)  # let its member's run begin
                    os.kill(pids[address], signal.SIGKILL)
                    killed.append(address)
                    return

        out = os.path.join(self.dir, "out")
        summary = run_study(study, out, executable=slow_wrapper(self.dir, 0.4, log),
                            client=client, on_progress=kill_a_busy_worker, stream=io.StringIO())
        self.assertEqual(len(killed), 1)
        self.assertEqual((summary.total, summary.ran, summary.failed_members), (8, 8, []))
        starts = collections.Counter(started_members(log))
        self.assertEqual(set(starts), {f"{k:04d}" for k in range(1, 9)})
        self.assertGreater(sum(starts.values()), 8, "no member was running on the killed worker")
        with open(os.path.join(out, "members.csv"), newline="") as f:
            members = [r["member"] for r in csv.DictReader(f)]
        self.assertEqual(members, [f"{k:04d}" for k in range(1, 9)])
        with open(os.path.join(out, "ensemble.csv"), newline="") as f:
            rows = collections.Counter((r["member"], r["step"]) for r in csv.DictReader(f))
        self.assertEqual(max(rows.values()), 1)
        self.assertEqual({m for m, _ in rows}, set(members))
        # A program that writes summary files gives each member its eclipse/ too.
        expected = ["deck.dat", "listing.lst", "results", "status.json"]
        if writes_summary_files(support.EXE):
            expected = sorted(expected + ["eclipse"])
        for name in members:
            entries = os.listdir(os.path.join(out, "members", name))
            self.assertEqual(sorted(e for e in entries if not e.startswith(".")), expected)
            self.assertFalse([e for e in entries if e.startswith(".run-")])


if __name__ == "__main__":
    support.skip_without_dask()
    unittest.main()
