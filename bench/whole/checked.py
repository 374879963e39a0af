"""Verification speed: a recorded session of about 20 minutes at a person's pace, checked by
`bloxen --check`, in milliseconds beside the session's own duration."""

import json
import os
import random
import statistics
import subprocess
import tempfile
import time

from xsession import Refused

TICK_S = 65536 / 1193182
# Ten entries no game of the session can beat: no name entry interrupts it.
FULL_TABLE = "# DATA.BLS\n" + "#| BENCH:9999999;\n" * 10


def paced_session(minutes=20, seed=1):
    """The script of a session as a recording holds it: a key every few ticks, all through.
    The pieces fall by themselves at the fastest speed and are only shifted and turned, so any
    key lands somewhere harmless: after a game's end one key leaves the game-over screen and
    the next the table; the menu passes over the shifts and Up (its selection is on New
    Game), and Space, a turn in a game, starts the next game there. At the end the last game
    is left to fall to its end and the menu's Exit is chosen. Returns (text, ticks waited)."""
    whim = random.Random(seed)
    lines = ["# A session at a person's pace, for the benchmark", FULL_TABLE.rstrip("\n"),
             "clock 100000", f"seed {seed}", "key space"]
    # The fastest fall, a row a tick; the speed stays for every later game.
    lines += ["wait 3", "key ]"] * 9
    waited = 27
    tail = 1240
    while (waited + tail) * TICK_S < minutes * 60:
        gap = whim.randint(2, 9)
        waited += gap
        lines.append(f"wait {gap}")
        key = whim.choice(["space", "up", "left", "left", "right", "right"])
        if key == "space" and whim.random() < 0.2:
            seed += 1
            lines.append(f"seed {seed}")
        lines.append(f"key {key}")
    lines += ["wait 1200", "key x", "wait 20", "key x", "wait 20", "key down 3", "key space"]
    return "\n".join(lines) + "\n", waited + tail


def check(exe, path, workdir):
    """Wall seconds of one check, and its report."""
    start = time.perf_counter()
    proc = subprocess.Popen([exe, "--check", path], cwd=workdir, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    out, err = proc.communicate()
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        raise Refused(f"check: status {proc.returncode}: {err.decode(errors='replace').strip()}")
    return wall, json.loads(out)


def vouch(report, ticks):
    """Refuses a check that did not see the session as it was played: every game ended, the
    session plausible, the program's own end, and games that fill nearly all of its time."""
    games = report["games"]
    played = sum(g["ticks"] for g in games)
    if report["status"] != 0 or not report["plausible"] or not games or \
            not all(g["ended"] for g in games) or played < ticks * 0.8:
        raise Refused(f"checked session out of step: status {report['status']}, "
                      f"{report['reason']}, {len(games)} games over {played} of {ticks} ticks")


def speed(exe, minutes=20, runs=5):
    """Median wall time of `runs` checks of one paced session, beside its duration."""
    text, ticks = paced_session(minutes)
    with tempfile.TemporaryDirectory(prefix="bloxen-check-") as workdir:
        path = os.path.join(workdir, "session.script")
        with open(path, "w") as f:
            f.write(text)
        walls = []
        for _ in range(runs):
            wall, report = check(exe, path, workdir)
            vouch(report, ticks)
            walls.append(wall)
        if sorted(os.listdir(workdir)) != ["session.script"]:
            raise Refused(f"the check wrote files: {sorted(os.listdir(workdir))}")
    seconds = ticks * TICK_S
    wall = statistics.median(walls)
    return {"wall_ms": wall * 1000, "session_s": seconds, "times": seconds / wall,
            "games": len(report["games"]), "bytes": len(text.encode()),
            "pieces": sum(g["pieces"] for g in report["games"])}
