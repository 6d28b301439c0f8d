"""Members on a LocalCluster of two workers: the same results as separate runs
of the executable, and a member whose deck is bad."""

import csv
import io
import json
import os
import subprocess
import sys
import unittest

import support
from support import TempDirTest, expected_deck, make_study, run_alone

ROWS = [(250.0, -450.0), (180.5, -300.0), (320.0, -520.0), (99.9, -450.0),
        (250.0, -610.5), (400.0, -200.0), (150.0, -480.0), (275.25, -450.0)]


class SameAsSeparateRunsTest(TempDirTest):
    @classmethod
    def setUpClass(cls):
        from distributed import Client, LocalCluster
        cls.cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                   host="127.0.0.1", dashboard_address=None)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()

    def test_eight_members_give_the_results_of_eight_separate_runs(self):
        from quarling_ensemble import run_study
        study = make_study(self.dir, ROWS)
        out = os.path.join(self.dir, "out")
        summary = run_study(study, out, executable=support.EXE, client=self.client,
                            stream=io.StringIO())
        self.assertEqual((summary.total, summary.ran, summary.failed_members), (8, 8, []))
        with open(os.path.join(out, "ensemble.csv"), newline="") as f:
            ensemble = list(csv.reader(f))
        for number, (kx, inj) in enumerate(ROWS, start=1):
            name = f"{number:04d}"
            with self.subTest(member=name):
                member_dir = os.path.join(out, "members", name)
                deck = expected_deck(f"{kx:.1f}", f"{inj:10.1f}")
                with open(os.path.join(member_dir, "deck.dat"), encoding="utf-8") as f:
                    self.assertEqual(f.read(), deck)
                alone = run_alone(deck, os.path.join(self.dir, "alone", name))
                self.assertEqual(alone["exit"], 0)
                for rel, content in alone["files"].items():
                    with open(os.path.join(member_dir, rel), "rb") as f:
                        self.assertEqual(f.read(), content, rel)
                with open(os.path.join(member_dir, "status.json"), encoding="utf-8") as f:
                    status = json.load(f)
                self.assertEqual((status["status"], status["exit_status"]), ("ok", 0))
                self.assertTrue(status["end_reason"].startswith("Run ended: TMAX"),
                                status["end_reason"])
                # ensemble.csv holds this member's history rows as the run wrote them.
                history = list(csv.reader(io.StringIO(
                    alone["files"]["results/history.csv"].decode())))
                mine = [r for r in ensemble[1:] if r[0] == name]
                self.assertEqual(ensemble[0][4:], history[0])
                self.assertEqual([r[4:] for r in mine], history[1:])
                self.assertEqual({tuple(r[1:4]) for r in mine}, {("ok", repr(kx), repr(inj))})
        for name in ("statistics.csv", "members.csv", "ensemble.html"):
            self.assertTrue(os.path.getsize(os.path.join(out, name)) > 0, name)


    def test_a_running_cluster_is_used_through_its_scheduler_address(self):
        study = make_study(self.dir, ROWS[:2])
        out = os.path.join(self.dir, "out")
        address = self.cluster.scheduler_address
        self.assertTrue(address.startswith("tcp://127.0.0.1:"))
        done = subprocess.run([sys.executable, support.ENTRY, "run", study, "--out", out,
                               "--scheduler", address, "--quarling", support.EXE],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("2 members: 2 ended normally, 0 failed", done.stdout)
        with open(os.path.join(out, "members.csv"), newline="") as f:
            self.assertEqual([r["status"] for r in csv.DictReader(f)], ["ok", "ok"])
        # The tool leaves a cluster it did not start running.
        self.assertEqual(len(self.client.run(os.getpid)), 2)

    def test_a_member_whose_every_attempt_fails_is_recorded_and_the_others_run(self):
        from quarling_ensemble import run_study
        study = make_study(self.dir, ROWS[:3])
        out = os.path.join(self.dir, "out")
        os.makedirs(os.path.join(out, "members"))
        support.write(os.path.join(out, "members", "0002"), "a file where the member belongs")
        summary = run_study(study, out, executable=support.EXE, client=self.client,
                            stream=io.StringIO())
        self.assertEqual((summary.ran, summary.failed_members), (3, ["0002"]))
        self.assertTrue(summary.records["0002"]["message"].startswith("FileExistsError"))
        with open(os.path.join(out, "members.csv"), newline="") as f:
            rows = {r["member"]: r["status"] for r in csv.DictReader(f)}
        self.assertEqual(rows, {"0001": "ok", "0002": "failed", "0003": "ok"})


class BadDeckTest(TempDirTest):
    def test_a_bad_deck_fails_alone_and_the_exit_status_says_so(self):
        study = make_study(self.dir, [(250.0, -450.0), ("25O.0", -450.0), (300.0, -450.0)],
                           kx="{{KX1}}")
        out = os.path.join(self.dir, "out")
        done = subprocess.run([sys.executable, support.ENTRY, "run", study, "--out", out,
                               "--workers", "2", "--quarling", support.EXE],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stderr)
        message = 'DECK READING ERROR AT LINE 20: TEXT WHERE A NUMBER BELONGS: "25O.0"'
        self.assertIn(f"member 0002 failed: {message}", done.stdout)
        statuses = {}
        for name in ("0001", "0002", "0003"):
            with open(os.path.join(out, "members", name, "status.json"), encoding="utf-8") as f:
                statuses[name] = json.load(f)
        self.assertEqual({k: v["status"] for k, v in statuses.items()},
                         {"0001": "ok", "0002": "failed", "0003": "ok"})
        self.assertEqual((statuses["0002"]["exit_status"], statuses["0002"]["message"]),
                         (1, message))
        with open(os.path.join(out, "members.csv"), newline="") as f:
            rows = {r["member"]: r for r in csv.DictReader(f)}
        self.assertEqual(rows["0002"]["end reason"], message)
        self.assertEqual(rows["0003"]["status"], "ok")


if __name__ == "__main__":
    support.skip_without_dask()
    unittest.main()
