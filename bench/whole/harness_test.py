"""The benchmark harness refuses what it cannot vouch for. Run by the test command with
BLOXEN_FLOOR, BLOXEN_XPROBE and BLOXEN_EXE naming the built programs; needs Xvfb and xdotool."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import checked  # noqa: E402
import scripted  # noqa: E402
from whole import Harness, Program, percentile  # noqa: E402
from xsession import Refused, Xvfb  # noqa: E402

FLOOR = os.environ.get("BLOXEN_FLOOR", "")
XPROBE = os.environ.get("BLOXEN_XPROBE", "")
EXE = os.environ.get("BLOXEN_EXE", "")
# The sanitizers of a Debug build would report the display libraries' own leftovers.
QUIET = {"ASAN_OPTIONS": "detect_leaks=0"}


def floor(*extra, reacts=False):
    return Program("floor", [FLOOR, *extra], "BLOXEN X floor", reacts=reacts, env=QUIET)


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xdotool"), "needs Xvfb, xdotool")
class WholeProgramRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.xvfb = Xvfb()
        cls.harness = Harness(cls.xvfb, XPROBE, window_timeout_s=2, settle_s=0.2)

    @classmethod
    def tearDownClass(cls):
        cls.xvfb.stop()

    def test_a_whole_run_reads_the_program_and_the_server(self):
        figures = self.harness.run(floor(), "menu", 1.0)
        # The floor wakes on every tick (18.2 a second) and keeps a window of its own.
        self.assertGreater(figures["wakeups"], 10)
        self.assertGreater(figures["cpu_sched"], 0)
        self.assertGreater(figures["peak_mb"], 1)
        self.assertGreater(figures["launch_ms"], 0)
        self.assertLess(figures["launch_ms"], 2000)

    def test_refusals(self):
        cases = [
            # (what fails, program, scenario, message)
            ("no window at all", Program("sleeper", ["sleep", "30"], "none"), "menu",
             "never appeared"),
            ("exits at once", Program("quitter", ["false"], "none"), "menu",
             "exited with status 1 before its window appeared"),
            ("keys do not reach it", floor("--still", reacts=True), "fall", "did not reach"),
            ("its menu moves by itself", floor(reacts=True), "fall", "changes by itself"),
            ("ends during the run", floor("--exit-after", "1500"), "menu", "run cut short"),
        ]
        for what, program, scenario, message in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(Refused, message):
                    self.harness.run(program, scenario, 3.0)


@unittest.skipUnless(EXE, "needs BLOXEN_EXE")
class ScriptedSession(unittest.TestCase):
    def test_a_session_out_of_step_is_refused(self):
        with tempfile.TemporaryDirectory() as workdir:
            counts = [scripted.pieces_of_game(EXE, seed, workdir) for seed in (1, 2)]
            scripted.check_in_step(EXE, counts, workdir)
            for i in range(len(counts)):
                for off in (-1, 1):
                    wrong = list(counts)
                    wrong[i] += off
                    with self.subTest(game=i + 1, off=off):
                        with self.assertRaises(Refused):
                            scripted.check_in_step(EXE, wrong, workdir)


class CheckedSession(unittest.TestCase):
    def test_a_check_of_the_paced_session_is_vouched_for(self):
        figures = checked.speed(EXE, minutes=2, runs=1)
        self.assertGreater(figures["games"], 0)
        self.assertAlmostEqual(figures["session_s"], 120, delta=1)

    def test_a_check_out_of_step_is_refused(self):
        game = {"ticks": 900, "ended": True}
        good = {"status": 0, "plausible": True, "reason": None, "games": [game]}
        checked.vouch(good, 1000)
        for wrong in ({"status": 3}, {"plausible": False, "reason": "game 1 does not end"},
                      {"games": []}, {"games": [{"ticks": 900, "ended": False}]},
                      {"games": [{"ticks": 700, "ended": True}]}):
            with self.subTest(wrong=wrong), self.assertRaises(Refused):
                checked.vouch({**good, **wrong}, 1000)


class Percentiles(unittest.TestCase):
    def test_nearest_rank(self):
        values = list(range(1, 201))  # 1..200
        for p, want in [(50, 100), (99, 198), (100, 200)]:
            self.assertEqual(percentile(values, p), want)
        self.assertEqual(percentile([7], 99), 7)


if __name__ == "__main__":
    unittest.main()
