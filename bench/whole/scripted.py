"""The scripted mode as a whole program: CPU time of a long session of many games, and peak
memory of a big script."""

import os
import resource
import statistics
import subprocess
import tempfile

from xsession import Refused

# Ten entries no game of the session can beat: no name entry interrupts the session.
FULL_TABLE = b"BENCH:9999999;\r\r\n" * 10


def piece_keys(i):
    """The keys for the i-th piece of a game: a turn now and then, a shift, a drop."""
    keys = []
    if i % 3 == 1:
        keys.append("key up")
    shift = (i * 5) % 9 - 4  # -4 .. 4, spread over the well
    if shift:
        keys.append(f"key {'left' if shift < 0 else 'right'} {abs(shift)}")
    keys.append("key down")
    return keys


def game_prefix(seed, pieces):
    lines = [f"seed {seed}", "key space"]
    for i in range(pieces):
        lines += piece_keys(i)
    return lines


def run(exe, script_text, workdir, limit_mb=None, cpu_limit_s=300):
    path = os.path.join(workdir, "session.script")
    with open(path, "w") as f:
        f.write(script_text)
    return run_file(exe, path, workdir, limit_mb, cpu_limit_s)


def run_file(exe, path, workdir, limit_mb=None, cpu_limit_s=300):
    """Runs `bloxen --script` in workdir (with a table no game enters); (status, stderr,
    CPU seconds, peak MB) from the kernel's own account of the child."""

    def limits():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_limit_s, cpu_limit_s))
        if limit_mb:
            cap = limit_mb * 1024 * 1024
            resource.setrlimit(resource.RLIMIT_AS, (cap, cap))

    with open(os.path.join(workdir, "DATA.BLS"), "wb") as f:
        f.write(FULL_TABLE)
    with tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([exe, "--script", path], cwd=workdir, stdout=subprocess.DEVNULL,
                                stderr=err, preexec_fn=limits)
        _, wait_status, use = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(wait_status)
        err.seek(0)
        text = err.read().decode(errors="replace")
    return proc.returncode, text, use.ru_utime + use.ru_stime, use.ru_maxrss / 1024


def pieces_of_game(exe, seed, workdir, most=120):
    """How many pieces the game of `seed` takes before it ends: the least k for which an
    Escape after k pieces no longer reaches a running game (status 0 means it did)."""
    low, high = 1, most  # the answer lies in low..high
    while low < high:
        middle = (low + high) // 2
        text = "\n".join(game_prefix(seed, middle) + ["key esc", ""])
        status, err, _, _ = run(exe, text, workdir)
        if status == 0:
            low = middle + 1
        elif status == 3:
            high = middle
        else:
            raise Refused(f"scripted game {seed}: status {status}: {err.strip()}")
    return low


# Starts and leaves at once: the floor of any scripted run, and the menu as a fresh one shows.
START_AND_EXIT = "shot menu.png\nkey down 3\nkey space\n"


def session_text(counts, shots=False):
    """A script of whole games, one after another through the menu, with counts[i] pieces
    in game i + 1. It ends choosing "Exit". With `shots`, a shot of each game-over screen
    (over-N.png) and of the menu it comes back to at the end (end.png)."""
    lines = []
    for seed, count in enumerate(counts, start=1):
        lines += game_prefix(seed, count)
        if shots:
            lines.append(f"shot over-{seed}.png")
        # The game-over screen and the table each take a key; the menu is back after them.
        lines += ["key space", "key space"]
    if shots:
        lines.append("shot end.png")
    return "\n".join(lines + ["key down 3", "key space", ""])


def check_in_step(exe, counts, workdir):
    """Refuses unless every game of the session ends exactly at its last piece and the
    session comes back to a menu like a fresh one: a count too low or too high leaves the
    keys that follow in the wrong screen."""
    status, err, _, _ = run(exe, START_AND_EXIT, workdir)
    for name in os.listdir(workdir):
        if name.startswith("over-") or name == "end.png":
            os.remove(os.path.join(workdir, name))
    status, err, _, _ = run(exe, session_text(counts, shots=True), workdir)

    def picture(name):
        try:
            with open(os.path.join(workdir, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    over = {picture(f"over-{seed}.png") for seed in range(1, len(counts) + 1)}
    menu = picture("menu.png")
    if status != 0 or None in over or len(over) != 1 or menu in over or picture("end.png") != menu:
        raise Refused(f"scripted session out of step or cut short (status {status}): "
                      f"{err.strip()}")


def replay(exe, text, workdir):
    """CPU seconds of one replay of a session that must end choosing "Exit"."""
    status, err, seconds, _ = run(exe, text, workdir)
    if status != 0:
        raise Refused(f"scripted session cut short (status {status}): {err.strip()}")
    return seconds


def throughput(exe, games=100, runs=3):
    """Median CPU seconds per 1000 pieces over `runs` replays of one long session, beside
    the CPU of a session that only starts and leaves."""
    with tempfile.TemporaryDirectory(prefix="bloxen-scripted-") as workdir:
        counts = [pieces_of_game(exe, seed, workdir) for seed in range(1, games + 1)]
        check_in_step(exe, counts, workdir)
        text = session_text(counts)
        floor, cpu = [], []
        for _ in range(runs):
            status, err, seconds, _ = run(exe, START_AND_EXIT, workdir)
            if status != 0:
                raise Refused(f"scripted start-and-exit: status {status}: {err.strip()}")
            floor.append(seconds)
            cpu.append(replay(exe, text, workdir))
    pieces = sum(counts)
    return {"pieces": pieces, "games": games, "per_1000": statistics.median(cpu) / pieces * 1000,
            "cpu_s": statistics.median(cpu), "floor_s": statistics.median(floor)}


def big_script_memory(exe, megabytes=10, cap_mb=1024):
    """Peak memory of a script of `key down 1000` lines, `megabytes` long, beside that of a
    one-line script. None for the peak when the run hit the cap."""
    with tempfile.TemporaryDirectory(prefix="bloxen-bigscript-") as workdir:
        path = os.path.join(workdir, "big.script")
        line = b"key down 1000\n"
        with open(path, "wb") as f:
            f.write(line * (megabytes * 1024 * 1024 // len(line)))
        status, err, _, peak = run_file(exe, path, workdir, cap_mb)
        small_status, small_err, _, small_peak = run(exe, START_AND_EXIT, workdir)
    if small_status != 0:
        raise Refused(f"scripted start-and-exit: status {small_status}: {small_err.strip()}")
    if status != 3 or "script ended" not in err:
        return {"peak_mb": None, "floor_mb": small_peak, "error": err.strip()[-200:] or
                f"status {status}"}
    return {"peak_mb": peak, "floor_mb": small_peak, "error": ""}
