"""Study files, template decks, sampling, end reasons and statistics: the
parts of the ensemble tool that need no cluster."""

import csv
import json
import math
import os
import subprocess
import sys
import unittest

import support  # noqa: F401  (puts the package on the path)
from support import TempDirTest, make_study, slow_wrapper, started_members, write

from quarling_ensemble import stats
from quarling_ensemble.collect import collect
from quarling_ensemble.member import end_reason
from quarling_ensemble.study import StudyError, load_study, render_all
from quarling_ensemble.template import Template, TemplateError


def study_file(directory, body, template="A {{X}}\n"):
    write(os.path.join(directory, "t.dat"), template)
    return write(os.path.join(directory, "s.toml"),
                 '[study]\ntemplate = "t.dat"\n' + body)


class TemplateTest(unittest.TestCase):
    def test_values_are_written_by_their_format(self):
        t = Template("A {{X}} {{N}} {{S}}\nCARD{{R:10.1f}}|{{R:<10.2f}}|{{K:5d}}|{{K:05d}}\n")
        deck, problems = t.render({"X": 0.1, "N": 3, "S": "TEXT", "R": -450.0, "K": 7.0}, "0001")
        self.assertEqual(problems, [])
        self.assertEqual(deck, "A 0.1 3 TEXT\nCARD    -450.0|-450.00   |    7|00007\n")

    def test_a_value_wider_than_its_columns_is_named_with_member_and_line(self):
        t = Template("TITLE\nINJ1   1  2       0.0{{INJ:10.1f}}       0.0\n")
        deck, problems = t.render({"INJ": -123456789.0}, "0007")
        self.assertEqual(problems, [
            'member 0007: placeholder {{INJ:10.1f}} on deck line 2: the value -123456789.0 is '
            'written "-123456789.0", 12 characters, which does not fit its 10 columns (22-31)'])
        # Exactly the width fits.
        self.assertEqual(t.render({"INJ": -1234567.0}, "1")[1], [])

    def test_a_value_the_format_cannot_write_is_a_problem(self):
        _, problems = Template("{{X:d}}\n").render({"X": 2.5}, "0002")
        self.assertEqual(len(problems), 1)
        self.assertIn("member 0002: placeholder {{X:d}} on deck line 1", problems[0])

    def test_stray_braces_are_refused(self):
        for text in ("A {{X\n", "A {{1X}}\n", "A }} B\n", "{{X:{y}}}\n"):
            with self.subTest(text=text), self.assertRaises(TemplateError) as e:
                Template(text)
            self.assertIn("deck line 1", str(e.exception))


class StudyFileTest(TempDirTest):
    def test_sampling_is_reproducible_and_per_parameter(self):
        body = ('members = 20\nsampling = "latin-hypercube"\nseed = 5\n[parameters]\n'
                'A = { distribution = "uniform", low = 1.0, high = 2.0 }\n')
        one = load_study(study_file(self.dir, body, "{{A}}\n")).members
        two = load_study(study_file(self.dir, body, "{{A}}\n")).members
        self.assertEqual([m["A"] for m in one], [m["A"] for m in two])
        # A new parameter leaves the draws of the others as they were.
        three = load_study(study_file(
            self.dir, body + 'B = { distribution = "normal", mean = 0.0, sd = 1.0 }\n',
            "{{A}} {{B}}\n")).members
        self.assertEqual([m["A"] for m in one], [m["A"] for m in three])
        other = load_study(study_file(self.dir, body.replace("seed = 5", "seed = 6"),
                                      "{{A}}\n")).members
        self.assertNotEqual([m["A"] for m in one], [m["A"] for m in other])

    def test_latin_hypercube_puts_one_member_in_each_stratum(self):
        n = 50
        body = (f'members = {n}\nsampling = "latin-hypercube"\n[parameters]\n'
                'U = { distribution = "uniform", low = 10.0, high = 20.0 }\n'
                'T = { distribution = "triangular", low = 0.0, mode = 0.0, high = 1.0 }\n'
                'N = { distribution = "normal", mean = 5.0, sd = 2.0, low = 4.0, high = 9.0 }\n'
                'L = { distribution = "lognormal", median = 2.0, sigma = 0.5 }\n')
        members = load_study(study_file(self.dir, body, "{{U}} {{T}} {{N}} {{L}}\n")).members
        u = [m["U"] for m in members]
        self.assertEqual(sorted(math.floor((x - 10.0) / 10.0 * n) for x in u), list(range(n)))
        # Triangular with the mode at 0: F(x) = 1 - (1 - x)^2.
        t = [1.0 - (1.0 - m["T"]) ** 2 for m in members]
        self.assertEqual(sorted(math.floor(f * n) for f in t), list(range(n)))
        self.assertTrue(all(4.0 <= m["N"] <= 9.0 for m in members))
        lognormal = sorted(m["L"] for m in members)
        self.assertLess(lognormal[n // 2 - 1], 2.0)
        self.assertGreater(lognormal[n // 2 + 1], 2.0)

    def test_fixed_values_table_and_derived_values(self):
        write(os.path.join(self.dir, "m.csv"), "A,NAME\n1.5,P1\n2,P2\n")
        body = ('table = "m.csv"\n[parameters]\nB = 10.0\nC = { value = 3 }\n'
                '[derived]\nD = "A * B + max(C, 1) ** 2"\nE = "log(D) / 2"\n')
        s = load_study(study_file(self.dir, body, "{{NAME}} {{D}} {{E:.3f}} {{MEMBER}}\n"))
        self.assertEqual([m["D"] for m in s.members], [24.0, 29.0])
        self.assertEqual(s.varied, ["A"])
        self.assertEqual(render_all(s), [f"P1 24.0 {math.log(24.0) / 2:.3f} 0001\n",
                                         f"P2 29.0 {math.log(29.0) / 2:.3f} 0002\n"])

    def test_errors_in_a_study_file_are_refused_with_where_and_why(self):
        write(os.path.join(self.dir, "bad.csv"), "A,B\n1,\n")
        cases = [
            ('members = 2\n[parameters]\nX = { distribution = "gamma" }\n', "unknown distribution"),
            ('members = 2\n[parameters]\nX = { distribution = "uniform", low = 1.0 }\n',
             "needs high"),
            ('members = 2\n[parameters]\nX = { distribution = "uniform", low = 2.0, high = 1.0 }\n',
             "low must not be above high"),
            ('members = 2\n[parameters]\nX = { distribution = "normal", mean = 0.0, sd = 1.0, '
             'low = 5.0, high = 5.0 }\n', "no probability"),
            ('members = 2\n[parameters]\nX = 1.0\n[derived]\nY = "__import__(\'os\')"\n',
             "only the functions"),
            ('members = 2\n[parameters]\nX = 1.0\n[derived]\nY = "X.real"\n', "only numbers"),
            ('members = 2\n[parameters]\nX = 1.0\n[derived]\nY = "Z * 2"\n', "Z is not a parameter"),
            ('members = 2\n[parameters]\nX = 0.0\n[derived]\nY = "1 / X"\n', "member 1: 1 / X"),
            ('members = 2\n[parameters]\ndays = 1.0\nX = 1.0\n', "'days' is the name"),
            ('table = "bad.csv"\n[parameters]\nX = 1.0\n', "bad.csv, line 2"),
            ('members = 3\ntable = "bad.csv"\n', "bad.csv"),
            ('[parameters]\nX = 1.0\n', "give members"),
            ('members = 2\nsamples = 3\n[parameters]\nX = 1.0\n', "unknown key(s) samples"),
        ]
        for body, message in cases:
            with self.subTest(body=body), self.assertRaises(StudyError) as e:
                load_study(study_file(self.dir, body))
            self.assertIn(message, str(e.exception))
        with self.assertRaises(StudyError) as e:
            load_study(study_file(self.dir, "members = 1\n[parameters]\nX = 1.0\n",
                                  "TITLE\n{{X}} {{Y}}\n"))
        self.assertIn("deck line 2: placeholder {{Y}} names no parameter", str(e.exception))


class ExampleStudyTest(unittest.TestCase):
    def test_the_example_study_renders_64_decks_within_80_columns(self):
        study = load_study(os.path.join(support.SOURCE, "examples", "ensemble", "study.toml"))
        self.assertEqual(study.warnings, [])
        self.assertEqual(study.varied, ["PERM_MULT", "AQ_STRENGTH", "DWOC"])
        decks = render_all(study)
        self.assertEqual(len(decks), 64)
        for deck in decks:
            self.assertLessEqual(max(len(line) for line in deck.splitlines()), 80)
        self.assertTrue(decks[6].startswith("ENSEMBLE MEMBER 0007: "))
        self.assertIn("\nINJ1   1  2       0.0    -450.0       0.0       0.0\n", decks[0])


class RefusalTest(TempDirTest):
    def test_a_value_that_does_not_fit_refuses_the_study_before_anything_runs(self):
        log = os.path.join(self.dir, "runs.log")
        study = make_study(self.dir, [(250.0, -450.0), (260.0, -123456789.0), (270.0, -500.0)])
        out = os.path.join(self.dir, "out")
        done = subprocess.run([sys.executable, support.ENTRY, "run", study, "--out", out,
                               "--quarling", slow_wrapper(self.dir, 0, log)],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 1)
        self.assertIn("refused, nothing was run", done.stderr)
        self.assertIn("member 0002: placeholder {{INJ:10.1f}} on deck line 112: the value "
                      "-123456789.0 is written \"-123456789.0\", 12 characters, which does not "
                      "fit its 10 columns (22-31)", done.stderr)
        self.assertFalse(os.path.exists(os.path.join(out, "members")))
        self.assertEqual(started_members(log), [])


class EndReasonTest(unittest.TestCase):
    PROMPTS = " ENTER INPUT DATA FILE NAME ... \n\n ENTER OUTPUT DATA FILE NAME ... \n"

    def test_the_lines_before_the_closing_line(self):
        cases = [
            (self.PROMPTS + "Stop - Program terminated.\n", ""),
            (self.PROMPTS + 'DECK READING ERROR AT LINE 5: TEXT WHERE AN INTEGER BELONGS: "x"\n'
             "Stop - Program terminated.\n",
             'DECK READING ERROR AT LINE 5: TEXT WHERE AN INTEGER BELONGS: "x"'),
            (" ENTER INPUT DATA FILE NAME ... \nCannot open input data file 'd.dat': No such "
             "file or directory\nStop - Program terminated.\n",
             "Cannot open input data file 'd.dat': No such file or directory"),
            (self.PROMPTS + "first\n\nsecond\nStop - Program terminated.\n", "first second"),
            (self.PROMPTS + "killed before its end\n", "killed before its end"),
        ]
        for console, reason in cases:
            with self.subTest(console=console):
                self.assertEqual(end_reason(console), reason)

    def test_a_line_with_a_known_prefix_is_the_end_reason_wherever_it_stands(self):
        console = self.PROMPTS + "RUN END: MAXIMUM TIME\nmore\nStop - Program terminated.\n"
        self.assertEqual(end_reason(console, ("RUN END:",)), "RUN END: MAXIMUM TIME")


class StatisticsTest(TempDirTest):
    def test_values_between_the_ends_of_the_steps(self):
        days, v = [1.0, 3.0], [10.0, 30.0]
        cases = [(0.5, stats.RATE, 10.0), (1.0, stats.RATE, 10.0), (2.0, stats.RATE, 30.0),
                 (0.5, stats.CUMULATIVE, 5.0), (2.0, stats.CUMULATIVE, 20.0),
                 (0.5, stats.LEVEL, 10.0), (2.5, stats.LEVEL, 25.0), (3.0, stats.LEVEL, 30.0),
                 (3.5, stats.LEVEL, None)]
        for t, how, expected in cases:
            with self.subTest(t=t, how=how):
                self.assertEqual(stats.value_at(days, v, t, how), expected)

    def test_percentiles_are_exceedance_values(self):
        s = stats.summarize([float(k) for k in range(11, 0, -1)])
        self.assertEqual(s, {"mean": 6.0, "P10": 10.0, "P50": 6.0, "P90": 2.0})
        self.assertEqual(stats.time_axis(1095.0, 100)[-1], 1095.0)

    def test_tornado_swings_follow_the_fitted_slopes(self):
        a = [1.0, 2.0, 3.0, 4.0, 5.0, 1.0, 3.0, 5.0]
        b = [2.0, 1.0, 4.0, 3.0, 5.0, 5.0, 2.0, 1.0]
        y = [3.0 * x - 2.0 * z + 7.0 for x, z in zip(a, b)]
        base, bars = stats.tornado({"A": a, "B": b, "C": [1.0] * 8}, y)
        self.assertEqual([r["parameter"] for r in bars], ["A", "B"])
        self.assertAlmostEqual(bars[0]["slope"], 3.0)
        self.assertAlmostEqual(bars[1]["slope"], -2.0)
        mean_a = sum(a) / len(a)
        self.assertAlmostEqual(bars[0]["at_high"] - base, 3.0 * (bars[0]["high_value"] - mean_a))
        # Two members cannot separate two parameters: each one's own slope.
        _, bars = stats.tornado({"A": [1.0, 2.0], "B": [1.0, 3.0]}, [1.0, 5.0])
        self.assertEqual({r["parameter"]: r["slope"] for r in bars}, {"A": 4.0, "B": 2.0})

    def test_collected_files_read_histories_by_their_header(self):
        write(os.path.join(self.dir, "m.csv"), "A\n1.0\n2.0\n3.0\n")
        s = load_study(study_file(self.dir, 'table = "m.csv"\n[output]\ntime_points = 4\n',
                                  "{{A}}\n"))
        # Member 1 ends at day 4, member 2 at day 2 with its columns in another
        # order; member 3 failed.
        histories = {
            "0001": "step,days,oil rate (STB/D),water rate (STB/D),GOR (SCF/STB),"
                    "average pressure (psia),cumulative oil (MSTB)\n"
                    "1,1,100,0,500,3000,0.1\n2,4,100,100,600,2900,0.4\n",
            "0002": "step,cumulative oil (MSTB),average pressure (psia),GOR (SCF/STB),"
                    "water rate (STB/D),oil rate (STB/D),days\n"
                    "1,0.4,2800,700,300,100,2\n",
        }
        for name in ("0001", "0002", "0003"):
            d = os.path.join(self.dir, "members", name)
            os.makedirs(os.path.join(d, "results"))
            ok = name in histories
            if ok:
                write(os.path.join(d, "results", "history.csv"), histories[name])
            write(os.path.join(d, "status.json"), json.dumps(
                {"member": name, "status": "ok" if ok else "failed",
                 "message": "" if ok else "DECK READING ERROR AT LINE 1"}))
        collect(s, self.dir)
        with open(os.path.join(self.dir, "statistics.csv"), newline="") as f:
            rows = {(r["quantity"], r["days"]): r for r in csv.DictReader(f)}
        # Day 1: both members; FOPT 0.1 and 0.2 (member 2 linear from 0).
        self.assertEqual((rows["FOPT", "1"]["members"], rows["FOPT", "1"]["mean"]),
                         ("2", "0.15"))
        # Day 2: member 1's second step rate; member 2's only step.
        self.assertEqual(rows["FWCT", "2"]["P10"], "0.725")
        self.assertEqual(rows["FWCT", "2"]["P90"], "0.525")
        self.assertEqual(rows["FPR", "2"]["mean"], "2883.33333")
        # Day 3: member 2 has ended.
        self.assertEqual((rows["FGOR", "3"]["members"], rows["FGOR", "3"]["mean"]), ("1", "600"))
        with open(os.path.join(self.dir, "ensemble.csv"), newline="") as f:
            ensemble = list(csv.reader(f))
        self.assertEqual(ensemble[0][:5], ["member", "status", "A", "step", "days"])
        self.assertEqual([r[:2] for r in ensemble[1:]],
                         [["0001", "ok"], ["0001", "ok"], ["0002", "ok"], ["0003", "failed"]])
        self.assertEqual(ensemble[3][ensemble[0].index("cumulative oil (MSTB)")], "0.4")
        with open(os.path.join(self.dir, "ensemble.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertNotIn("<script", page)
        self.assertNotIn("http", page.replace('xmlns="http', ""))
        self.assertIn("DECK READING ERROR AT LINE 1", page)


if __name__ == "__main__":
    unittest.main()
