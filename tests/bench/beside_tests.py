#!/usr/bin/env python3
"""bench/beside.py times both sides the same way: each a whole process given the same input
file, its output thrown away, the sides alternated in pairs of changing order after a warm-up
round, medians with the fastest and slowest run and the peak memory, the ratio the median of
the per-pair ratios, the machine's load beside it. Checked with small stand-in programs that
log each start.

usage: beside_tests.py BENCH_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

BENCH = Path(sys.argv.pop(1) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "bench")
sys.path.insert(0, str(BENCH))
import beside  # noqa: E402

# A stand-in side: logs its name and the input it was given, sleeps, writes output.
STAND_IN = """
import sys, time
name, log, delay, path = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
with open(log, "a") as f:
    f.write(f"{name} {path}\\n")
time.sleep(delay)
sys.stdout.write("output that must not reach the terminal\\n" * 1000)
"""


class BesideTiming(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = Path(self.folder.name)
        self.script = self.root / "side.py"
        self.script.write_text(STAND_IN)
        self.log = self.root / "log.txt"
        self.input = self.root / "input.json"
        self.input.write_text("[]")

    def tearDown(self):
        self.folder.cleanup()

    def side(self, name, delay):
        return f"{sys.executable} {self.script} {name} {self.log} {delay} {{input}}"

    def run_beside(self, ours, anchor, runs=3, warmup=1, extra=()):
        return subprocess.run(
            [sys.executable, str(BENCH / "beside.py"), "--ours", ours, "--anchor", anchor,
             "--input", str(self.input), "--runs", str(runs), "--warmup", str(warmup), *extra],
            capture_output=True, text=True)

    def test_sides_alternate_after_a_warm_up_round_on_the_same_file(self):
        done = self.run_beside(self.side("A", 0), self.side("B", 0), runs=3, warmup=1)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = self.log.read_text().split("\n")[:-1]
        # The warm-up, then pairs whose order turns each round.
        self.assertEqual([line.split()[0] for line in lines], ["A", "B", "A", "B", "B", "A", "A", "B"])
        self.assertEqual({line.split()[1] for line in lines}, {str(self.input)})
        self.assertNotIn("must not reach", done.stdout)
        self.assertIn("median", done.stdout)
        self.assertIn("min", done.stdout)
        self.assertIn("max", done.stdout)
        self.assertIn("peak", done.stdout)
        self.assertRegex(done.stdout, r"machine load [0-9.]+ [0-9.]+ [0-9.]+ \(\d+ cores\) before")

    def test_the_ratio_is_the_median_of_the_pairs(self):
        done = self.run_beside(self.side("fast", 0.05), self.side("slow", 0.3), runs=3, warmup=0)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = {line.split()[0]: line for line in done.stdout.splitlines()}

        def median_ms(line):
            return float(line.split("median ")[1].split(" ms")[0])

        ratio = float(lines["ratio"].split("=")[1].split()[0])
        expected = median_ms(lines["anchor"]) / median_ms(lines["ours"])
        # Steady sides: the median of the per-pair ratios is close to the quotient of the medians.
        self.assertAlmostEqual(ratio, expected, delta=0.1 * expected)
        self.assertIn("(median of 3 pairs)", lines["ratio"])

    def test_a_failing_side_stops_the_comparison(self):
        done = self.run_beside(self.side("A", 0), f"{sys.executable} -c 'import sys; sys.exit(3)'")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("failed (3)", done.stderr)

    def printer(self, name, text):
        script = self.root / f"{name}.py"
        script.write_text(f"import sys\nprint({text!r}.replace('INPUT', sys.argv[1]))\n")
        return f"{sys.executable} {script} {{input}}"

    def test_both_sides_must_print_the_same_numbers_when_asked(self):
        # The input's path (which may hold digits) is no number of either side.
        same = self.run_beside(self.printer("a", "12 34"), self.printer("b", "  12  34 INPUT"),
                               runs=1, warmup=0, extra=["--same-numbers"])
        self.assertEqual(same.returncode, 0, same.stderr)
        self.assertIn("both print 12 34", same.stdout)
        differ = self.run_beside(self.printer("c", "12"), self.printer("d", "13"),
                                 runs=1, warmup=0, extra=["--same-numbers"])
        self.assertNotEqual(differ.returncode, 0)
        self.assertIn("different numbers", differ.stderr)

    def test_summary_is_median_fastest_and_slowest(self):
        self.assertEqual(beside.summary([3.0, 1.0, 2.0, 10.0, 2.5]), (2.5, 1.0, 10.0))
        order = []
        times = beside.alternate([["a"], ["b"], ["c"]], runs=2, warmup=1,
                                 run=lambda argv: order.append(argv[0]) or float(len(order)))
        self.assertEqual(order, ["a", "b", "c"] * 2 + ["c", "b", "a"])
        self.assertEqual(times, [[4.0, 9.0], [5.0, 8.0], [6.0, 7.0]])
        self.assertEqual(beside.pair_ratio([2.0, 6.0, 3.0], [1.0, 2.0, 2.0]), 2.0)


if __name__ == "__main__":
    unittest.main()
