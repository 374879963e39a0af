#!/usr/bin/env python3
"""`make bench`: the rasterizer, the whole program under Xvfb beside its floor program, the
game's own key latency, the scripted mode and the check of a recording, each figure beside its reference of the same
run and its target; the closing line says which targets hold. Status 0 when all hold, 1 when
some do not, 2 when a measurement could not be trusted (nothing is reported then)."""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "whole"))

import checked  # noqa: E402
import scripted  # noqa: E402
from whole import MOVE_KEYS_PER_S, SCENARIOS, Harness, Program, interleaved, percentile  # noqa: E402,E501
from xsession import PulseAudio, Refused, Xvfb  # noqa: E402

MENU_TARGET_X = 10
CPU_TARGET_X = 1.5
# What schedstat over 10 s tells apart from nothing at all, in CPU percentage points.
IDLE_SLACK_PERCENT = 0.01
PEAK_TARGET_MB = 16
LAUNCH_SLACK_MS = 30
LATENCY_P99_US = 1000
SCRIPTED_PER_1000_S = 0.05
BIG_SCRIPT_MB = 64
CHECK_TIMES_REAL = 1000


class Table:
    def __init__(self):
        self.rows, self.held, self.failed = [], [], []

    def row(self, what, figure, reference="", target="", holds=None):
        mark = "" if holds is None else ("yes" if holds else "NO")
        self.rows.append((what, figure, reference, target, mark))
        if holds is not None:
            (self.held if holds else self.failed).append(what)

    def print(self):
        print("| measured | figure | reference, same run | target | holds |")
        print("|---|---|---|---|---|")
        for r in self.rows:
            print("| " + " | ".join(r) + " |")
        total = len(self.held) + len(self.failed)
        if self.failed:
            print(f"\n{len(self.held)} of {total} targets hold; not held: "
                  + "; ".join(self.failed))
        else:
            print(f"\nAll {total} targets hold.")


def rasterizer(build, table):
    # Medians of five repetitions: one busy moment on a shared machine moves a single figure.
    out = subprocess.run([os.path.join(build, "bench", "bloxen_bench"),
                          "--benchmark_format=json", "--benchmark_filter=-Allocations",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         check=True, capture_output=True, text=True).stdout
    times = {b["run_name"]: b["cpu_time"] for b in json.loads(out)["benchmarks"]
             if b.get("time_unit") == "us" and b.get("aggregate_name") == "median"}
    memset = times.pop("BM_FrameMemset")
    ref = f"memset of the frame {memset:.2f} us"
    names = {"BM_PlayingScreen": "whole playing screen", "BM_FullWellRedraw": "full-well redraw",
             "BM_PresentWholeFrame2x": "palette and 2x scale, whole frame",
             "BM_PresentPieceRect2x": "palette and 2x scale, one piece's rectangle"}
    for name, us in times.items():
        what = "rasterizer: " + names.get(name, name.removeprefix("BM_").replace("/", " "))
        ratio = us / memset
        if name == "BM_MenuScreen":
            table.row("rasterizer: whole menu screen", f"{us:.1f} us ({ratio:.1f}x)", ref,
                      f"<= {MENU_TARGET_X}x memset", ratio <= MENU_TARGET_X)
        else:
            table.row(what, f"{us:.2f} us ({ratio:.1f}x)", ref)


def whole_program(build, args, table):
    game = Program("game", [os.path.join(build, "bloxen")], "BLOXEN X - F1: keys")
    floor = Program("floor", [os.path.join(build, "bench", "bloxen_floor")], "BLOXEN X floor",
                    reacts=False)
    pulse = None
    if "cue" in args.scenarios:
        if shutil.which("pulseaudio"):
            pulse = PulseAudio()
        else:
            print("no pulseaudio: the scenario with a sound server is left out", flush=True)
            args.scenarios = [s for s in args.scenarios if s != "cue"]
    with Xvfb() as xvfb:
        harness = Harness(xvfb, os.path.join(build, "bench", "xprobe"), pulse=pulse)
        print(f"whole program on Xvfb {xvfb.display} (1600x1200): {args.runs} runs of "
              f"{args.seconds:g} s per scenario, game and floor in turn", flush=True)
        try:
            med = interleaved(harness, [game, floor], args.scenarios, args.runs, args.seconds,
                              lambda line: print(line, flush=True))
            times = harness.latency(game, args.latency_keys) if args.latency_keys else None
        finally:
            if pulse:
                pulse.stop()

    for scenario in args.scenarios:
        g, f = med[("game", scenario)], med[("floor", scenario)]
        label = {"menu": "menu left alone", "fall": "game left to fall",
                 "moves": f"game with {MOVE_KEYS_PER_S} moves/s",
                 "cue": "silent after the game-over cue, with a sound server"}[scenario]
        fig = f"{g['cpu_sched']:.2f} % ({g['cpu']:.2f} % by stat, {g['threads']:.0f} threads)"
        ref = f"floor {f['cpu_sched']:.2f} % ({f['cpu']:.2f} %)"
        if scenario == "fall":
            table.row(f"CPU, {label}", fig, ref, f"<= {CPU_TARGET_X}x floor",
                      g["cpu_sched"] <= CPU_TARGET_X * f["cpu_sched"])
        else:
            table.row(f"CPU, {label}", fig, ref)
        if scenario == "menu":
            table.row(f"wake-ups, {label}", f"{g['wakeups']:.1f}/s",
                      f"floor {f['wakeups']:.1f}/s", "none", g["wakeups"] == 0)
        else:
            table.row(f"wake-ups, {label}", f"{g['wakeups']:.1f}/s", f"floor {f['wakeups']:.1f}/s")
        table.row(f"X server CPU, {label}", f"{g['x_cpu']:.2f} %", f"floor {f['x_cpu']:.2f} %")
        if scenario == "cue":
            both = g["cpu_sched"] + g["sound_cpu"]
            table.row(f"game and sound server CPU, {label}",
                      f"{both:.3f} % (server {g['sound_cpu']:.3f} %)",
                      f"server without the game {f['sound_cpu']:.3f} %",
                      f"<= server alone + {IDLE_SLACK_PERCENT} points",
                      both <= f["sound_cpu"] + IDLE_SLACK_PERCENT)

    silent = [s for s in args.scenarios if s != "cue"]
    peak = max(med[("game", s)]["peak_mb_max"] for s in silent)
    floor_peak = max(med[("floor", s)]["peak_mb_max"] for s in silent)
    table.row("peak memory (VmHWM), highest run without a sound server", f"{peak:.1f} MB",
              f"floor {floor_peak:.1f} MB", f"<= {PEAK_TARGET_MB} MB", peak <= PEAK_TARGET_MB)
    if "cue" in args.scenarios:
        table.row("peak memory, highest run playing the cue through the sound server",
                  f"{med[('game', 'cue')]['peak_mb_max']:.1f} MB",
                  f"floor {med[('floor', 'cue')]['peak_mb_max']:.1f} MB")
    launch = statistics.median(med[("game", s)]["launch_ms"] for s in args.scenarios)
    floor_launch = statistics.median(med[("floor", s)]["launch_ms"] for s in args.scenarios)
    table.row("launch to first frame", f"{launch:.0f} ms", f"floor {floor_launch:.0f} ms",
              f"<= floor + {LAUNCH_SLACK_MS} ms", launch <= floor_launch + LAUNCH_SLACK_MS)

    if not args.latency_keys:
        return
    if times is None:
        table.row("key latency p99", "probe not present (BLOXEN_LATENCY_LOG wrote nothing)", "",
                  f"<= {LATENCY_P99_US / 1000:g} ms", False)
        return
    table.row(f"key latency over {len(times)} keys", f"p50 {percentile(times, 50)} us, "
              f"max {max(times)} us", "the game's own time")
    p99 = percentile(times, 99)
    table.row("key latency p99", f"{p99} us", "", f"<= {LATENCY_P99_US / 1000:g} ms",
              p99 <= LATENCY_P99_US)


def scripted_mode(build, args, table):
    exe = os.path.join(build, "bloxen")
    t = scripted.throughput(exe, args.games)
    table.row(f"scripted mode: {t['pieces']} pieces in {t['games']} games",
              f"{t['per_1000']:.4f} s CPU per 1000 pieces ({t['cpu_s']:.3f} s)",
              f"start and exit {t['floor_s']:.4f} s", f"< {SCRIPTED_PER_1000_S} s",
              t["per_1000"] < SCRIPTED_PER_1000_S)
    m = scripted.big_script_memory(exe)
    figure = f"{m['peak_mb']:.1f} MB" if m["peak_mb"] is not None else \
        f"over the 1024 MB cap ({m['error'].splitlines()[-1] if m['error'] else 'failed'})"
    table.row("scripted mode: peak memory of a 10 MB script of `key down 1000` lines",
              figure, f"one-line script {m['floor_mb']:.1f} MB", f"< {BIG_SCRIPT_MB} MB",
              m["peak_mb"] is not None and m["peak_mb"] < BIG_SCRIPT_MB)


def check_speed(build, table):
    c = checked.speed(os.path.join(build, "bloxen"))
    table.row(f"--check of a {c['session_s'] / 60:.0f}-minute session ({c['games']} games, "
              f"{c['pieces']} pieces, {c['bytes'] / 1024:.0f} KB)",
              f"{c['wall_ms']:.1f} ms ({c['times']:.0f}x real time)",
              f"the session's own {c['session_s']:.0f} s", f">= {CHECK_TIMES_REAL}x real time",
              c["times"] >= CHECK_TIMES_REAL)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build/bench", help="Release build directory")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--scenarios", default=",".join(SCENARIOS),
                        type=lambda s: [x for x in s.split(",") if x])
    parser.add_argument("--latency-keys", type=int, default=300)
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--skip", default="",
                        help="comma-separated: raster,whole,scripted,check")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    skip = set(args.skip.split(","))
    table = Table()
    try:
        if "raster" not in skip:
            print("rasterizer (Google Benchmark)...", flush=True)
            rasterizer(args.build, table)
        if "whole" not in skip:
            whole_program(args.build, args, table)
        if "scripted" not in skip:
            print("scripted mode...", flush=True)
            scripted_mode(args.build, args, table)
        if "check" not in skip:
            print("checking a recording...", flush=True)
            check_speed(args.build, table)
    except Refused as refusal:
        print(f"\nbench: not reported: {refusal}", file=sys.stderr)
        return 2
    print()
    table.print()
    return 1 if table.failed else 0


if __name__ == "__main__":
    sys.exit(main())
