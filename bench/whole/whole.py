"""The whole program under Xvfb beside its floor: launch to the first frame, CPU, the X
server's CPU, wake-ups, peak memory; and the game's own key latency."""

import os
import select
import statistics
import subprocess
import tempfile
import time
from dataclasses import dataclass, field

from xsession import Reading, Refused, peak_kb, stop_process, usage

SCENARIOS = ("menu", "fall", "moves", "cue")
MOVE_KEYS_PER_S = 5
# Enough drops straight down to end any game; the rest only move the menu's selection.
CUE_DROPS = 45


@dataclass
class Program:
    name: str
    argv: list
    title: str
    # The game answers keys; the floor does not, so its screen is not checked after them.
    reacts: bool = True
    env: dict = field(default_factory=dict)


@dataclass
class Harness:
    xvfb: object
    xprobe: str  # bench/whole/xprobe.cpp
    window_timeout_s: float = 10.0
    settle_s: float = 2.0
    pulse: object = None  # a PulseAudio, for the scenario with a sound server
    # After the last tone, the game closes its audio within this.
    audio_idle_s: float = 4.5

    def launch(self, program, workdir, extra_env=None, sound=False):
        """Starts the program (with the sound server, if `sound`); returns (process, window
        id, launch-to-first-frame ms)."""
        sound = self.pulse.env() if sound else {}
        # The window's remembered settings (its scale) are the run's own, not the user's.
        config = {"XDG_CONFIG_HOME": os.path.join(workdir, "config")}
        env = self.xvfb.env({**sound, **config, **program.env, **(extra_env or {})})
        watcher = subprocess.Popen(
            [self.xprobe, "first-frame", program.title, str(int(self.window_timeout_s * 1000))],
            env=env, stdout=subprocess.PIPE, text=True)
        if watcher.stdout.readline().strip() != "ready":
            stop_process(watcher)
            raise Refused("the window watcher could not reach the display")
        log = open(os.path.join(workdir, f"{program.name}.log"), "w")
        start_ns = time.monotonic_ns()
        proc = subprocess.Popen(program.argv, env=env, cwd=workdir, stdout=log,
                                stderr=subprocess.STDOUT)
        line = self.watch(watcher, proc)
        log.close()
        if not line or line[0] != "window":
            status = proc.poll()
            stop_process(proc)
            output = tail(os.path.join(workdir, f"{program.name}.log"))
            if status is not None:
                raise Refused(f"{program.name} exited with status {status} before its window "
                              f"appeared: {output}")
            what = "was never painted" if line[1:] == ["painted"] else "never appeared"
            raise Refused(f"{program.name}: the window {what} within "
                          f"{self.window_timeout_s:g} s")
        return proc, line[1], (int(line[3]) - start_ns) / 1e6

    @staticmethod
    def watch(watcher, proc):
        """The watcher's answer, or none as soon as the program has exited."""
        while not select.select([watcher.stdout], [], [], 0.05)[0]:
            if proc.poll() is not None:
                stop_process(watcher)
                watcher.stdout.close()
                return []
        line = watcher.stdout.readline().split()
        watcher.wait()
        watcher.stdout.close()
        return line

    def keys(self, window, *keys, delay_ms=12):
        """Keystrokes to the window through the X server, as a player's would come."""
        env = self.xvfb.env()
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True,
                       timeout=10, stdout=subprocess.DEVNULL)
        return subprocess.Popen(["xdotool", "key", "--delay", str(delay_ms), *keys], env=env)

    def shot(self, window):
        return subprocess.run([self.xprobe, "shot", window], env=self.xvfb.env(), check=True,
                              capture_output=True, timeout=10).stdout

    def start_game(self, program, proc, window):
        """Space on the menu starts a game; the game must be seen to start."""
        menu = self.shot(window)
        time.sleep(0.3)
        if program.reacts and self.shot(window) != menu:
            raise Refused(f"{program.name}'s menu changes by itself: the harness could not see "
                          "whether a key reached it")
        self.keys(window, "space").wait(10)
        time.sleep(0.5)
        if proc.poll() is not None:
            raise Refused(f"{program.name} exited after the key that starts a game")
        if program.reacts and self.shot(window) == menu:
            raise Refused(f"the key did not reach {program.name}: the window still shows the "
                          "menu")

    def game_over_cue(self, program, proc, window):
        """Drops pieces until the game ends with its cue, then waits until the audio device
        must be closed again. Refuses when the game's sound never reached the server."""
        before = Reading(self.pulse.pid)
        self.keys(window, *["Down"] * CUE_DROPS, delay_ms=50).wait(30)
        time.sleep(self.audio_idle_s)
        if program.reacts and usage(before, Reading(self.pulse.pid))["cpu_sched"] == 0:
            raise Refused(f"{program.name}'s game-over cue never reached the sound server")

    def measure(self, program, proc, seconds, sender=None):
        """Readings over `seconds`; refuses when the program or the key sender stops early."""
        before, xbefore = Reading(proc.pid), Reading(self.xvfb.pid)
        pbefore = Reading(self.pulse.pid) if self.pulse else None  # the server, if any
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.05)
            if proc.poll() is not None:
                raise Refused(f"run cut short: {program.name} exited (status {proc.returncode}) "
                              f"{seconds - (deadline - time.monotonic()):.1f} s into a "
                              f"{seconds:g} s run")
            if sender is not None and sender.poll() not in (None, 0):
                raise Refused("run cut short: the key sender failed")
        after, xafter = Reading(proc.pid), Reading(self.xvfb.pid)
        if after.when - before.when < seconds * 0.98:
            raise Refused("run cut short")
        figures = usage(before, after)
        figures["x_cpu"] = usage(xbefore, xafter)["cpu_sched"]
        if pbefore is not None:
            figures["sound_cpu"] = usage(pbefore, Reading(self.pulse.pid))["cpu_sched"]
        figures["peak_mb"] = peak_kb(proc.pid) / 1024
        return figures

    def run(self, program, scenario, seconds):
        """One run of one scenario; figures, with launch_ms."""
        with tempfile.TemporaryDirectory(prefix="bloxen-bench-") as workdir:
            proc, window, launch_ms = self.launch(program, workdir, sound=scenario == "cue")
            try:
                if scenario in ("fall", "moves", "cue"):
                    self.start_game(program, proc, window)
                if scenario == "cue":
                    self.game_over_cue(program, proc, window)
                time.sleep(self.settle_s)
                sender = None
                if scenario == "moves":
                    count = int(seconds * MOVE_KEYS_PER_S) + MOVE_KEYS_PER_S
                    sender = self.keys(window, *(["Left", "Right"] * count)[:count],
                                       delay_ms=1000 // MOVE_KEYS_PER_S)
                figures = self.measure(program, proc, seconds, sender)
                if sender is not None:
                    stop_process(sender)
            finally:
                stop_process(proc)
        figures["launch_ms"] = launch_ms
        return figures

    def latency(self, program, keys, keys_per_s=20):
        """The game's own key-to-window times (microseconds) over `keys` moves in a game, or
        None when the program does not write them."""
        with tempfile.TemporaryDirectory(prefix="bloxen-latency-") as workdir:
            log = os.path.join(workdir, "latency.log")
            proc, window, _ = self.launch(program, workdir, {"BLOXEN_LATENCY_LOG": log})
            try:
                self.start_game(program, proc, window)
                sender = self.keys(window, *(["Left", "Right"] * keys)[:keys],
                                   delay_ms=1000 // keys_per_s)
                sender.wait(keys / keys_per_s + 30)
                if proc.poll() is not None:
                    raise Refused(f"latency run cut short: {program.name} exited")
                time.sleep(0.3)
                self.keys(window, "Escape").wait(10)
                proc.wait(10)
            finally:
                stop_process(proc)
            if not os.path.exists(log):
                return None
            with open(log) as f:
                times = [int(line) for line in f if line.strip()]
        if len(times) < keys:
            raise Refused(f"latency: {len(times)} times logged for {keys} keys sent: keys did "
                          "not reach the game")
        return times


def interleaved(harness, programs, scenarios, runs, seconds, progress=print):
    """Every scenario `runs` times, the programs taking turns; medians per program and
    scenario."""
    results = {}
    for scenario in scenarios:
        for i in range(runs):
            for program in programs:
                figures = harness.run(program, scenario, seconds)
                progress(f"  {scenario} run {i + 1}/{runs} {program.name}: "
                         f"cpu {figures['cpu_sched']:.2f} %, "
                         f"wake-ups {figures['wakeups']:.1f}/s, X {figures['x_cpu']:.2f} %, "
                         f"peak {figures['peak_mb']:.1f} MB, launch {figures['launch_ms']:.0f} ms"
                         + (f", sound server {figures['sound_cpu']:.3f} %"
                            if "sound_cpu" in figures else ""))
                results.setdefault((program.name, scenario), []).append(figures)
    return {key: medians(runs_) for key, runs_ in results.items()}


def medians(runs):
    return {k: statistics.median(r[k] for r in runs) for k in runs[0]} | {
        "peak_mb_max": max(r["peak_mb"] for r in runs)}


def percentile(values, p):
    """Nearest-rank percentile."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * p // 100))
    return ordered[int(rank) - 1]


def tail(path, lines=3):
    try:
        with open(path, errors="replace") as f:
            return " | ".join(f.read().strip().splitlines()[-lines:]) or "(no output)"
    except OSError:
        return "(no output)"
