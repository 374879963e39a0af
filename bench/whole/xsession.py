"""An X server of the benchmark's own (Xvfb on a display it picks itself) and the process
readings the whole-program rows are made of."""

import os
import signal
import subprocess
import time


class Refused(Exception):
    """A measurement that must not be reported: the window never came, a key did not reach
    the game, a run was cut short."""


class Xvfb:
    """Xvfb on a free display (-displayfd), stopped by its own process id."""

    def __init__(self, width=1600, height=1200):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-br"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            self.stop()
            raise Refused("Xvfb did not start")
        self.display = ":" + number.decode()
        self.pid = self.proc.pid

    def env(self, extra=None):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra or {})
        return env

    def stop(self):
        stop_process(self.proc)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


class PulseAudio:
    """A PulseAudio server of the benchmark's own, with a null sink, on a socket in a
    directory of its own; stopped by its process id."""

    def __init__(self):
        import tempfile

        self.dir = tempfile.mkdtemp(prefix="bloxen-pulse-")
        socket = os.path.join(self.dir, "native")
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir,
                   PULSE_RUNTIME_PATH=self.dir, PULSE_STATE_PATH=self.dir,
                   PULSE_CONFIG_PATH=self.dir)
        env.pop("DISPLAY", None)
        self.log = open(os.path.join(self.dir, "log"), "w")
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--log-target=stderr", "-L", "module-null-sink",
             "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1"],
            env=env, cwd=self.dir, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.proc.pid
        self.server = "unix:" + socket
        deadline = time.monotonic() + 10
        while not os.path.exists(socket):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise Refused("the sound server did not start")
            time.sleep(0.05)

    def env(self):
        return {"PULSE_SERVER": self.server, "SDL_AUDIODRIVER": "pulseaudio"}

    def stop(self):
        stop_process(self.proc)
        self.log.close()
        import shutil

        shutil.rmtree(self.dir, ignore_errors=True)


def stop_process(proc, grace=3.0):
    """SIGTERM to that one process id, then SIGKILL if it does not go."""
    if proc.poll() is not None:
        return proc.returncode
    proc.send_signal(signal.SIGTERM)
    try:
        return proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        return proc.wait()


class Reading:
    """CPU and wake-ups of a process and all its threads at one moment."""

    def __init__(self, pid):
        self.when = time.monotonic()
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        # utime and stime, in clock ticks, for every thread that ever ran.
        self.stat_s = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        # Per thread: nanoseconds on a CPU and times it was put on one.
        self.threads = {}
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    run_ns, _, slices = f.read().split()
                self.threads[tid] = (int(run_ns), int(slices))
            except (FileNotFoundError, ProcessLookupError, ValueError):
                pass


def usage(before, after):
    """CPU %, CPU % by the threads' schedstat, and wake-ups a second between two readings.
    A thread that ended in between counts only in the first figure."""
    seconds = after.when - before.when
    run_ns = slices = 0
    for tid, (ns, n) in after.threads.items():
        ns0, n0 = before.threads.get(tid, (0, 0))
        run_ns += ns - ns0
        slices += n - n0
    return {
        "cpu": 100.0 * (after.stat_s - before.stat_s) / seconds,
        "cpu_sched": 100.0 * run_ns / 1e9 / seconds,
        "wakeups": slices / seconds,
        "threads": len(after.threads),
    }


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0
