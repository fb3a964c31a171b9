#!/usr/bin/env python3
"""Tarvelle Monitor benchmark driver (Python 3, standard library only).

Runs the real tarvelle-monitor against tarvelle-virtual-board on a pty and
measures, from outside the process: start-up to the first request, heartbeat
timekeeping, CPU time while the board answers / is silent / is gone, and peak
resident memory beside a bare Qt window with a tray icon; the headless service
tarvelle-monitord beside the tray program (start-up, CPU, peak memory). It then runs
tarvelle-bench-inprocess for the burst through the request path and the GUI
thread's stalls in ping mode (127.0.0.1 only). Prints a table and writes the
same figures as JSON.

Every monitor runs offscreen with its settings in a throw-away folder, pointed
at the board's link; the machine's serial devices are never listed or opened.
"""

import argparse
import json
import os
import platform
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HEARTBEAT_MS = 3000
CLK_TCK = os.sysconf("SC_CLK_TCK")

TARGET_STARTUP_MS = 200
TARGET_CPU_PERCENT = 0.1
TARGET_MEMORY_RATIO = 1.1
TARGET_DEVIATION_MS = 20
TARGET_THROUGHPUT_RATIO = 0.8
# The service's peak memory as a share of the tray program's.
TARGET_SERVICE_MEMORY_RATIO = 0.4
TARGET_TICK_STALL_MS = 5
# "No higher while silent or gone" allows this much above heartbeating.
IDLE_MARGIN = 1.1


def log(text):
    print(text, file=sys.stderr, flush=True)


def load_average():
    with open("/proc/loadavg") as f:
        return [float(x) for x in f.read().split()[:3]]


def wait_for(predicate, timeout_s, step_s=0.005):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step_s)
    return predicate()


def terminate(proc):
    """SIGTERM, then SIGKILL if the process has not ended within 5 s."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Board:
    """tarvelle-virtual-board on its own pty, logging to a file (a full pipe
    would hold it up)."""

    def __init__(self, exe, workdir, name, extra=()):
        self.link = os.path.join(workdir, name)
        self.log_path = os.path.join(workdir, name + ".log")
        self.log_file = open(self.log_path, "w")
        self.proc = subprocess.Popen(
            [exe, "--link", self.link, *extra],
            stdout=self.log_file,
            stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL,
        )
        if not wait_for(lambda: os.path.islink(self.link), 5):
            self.stop()
            raise RuntimeError("the virtual board did not make its link")

    def requests(self):
        """The RX lines: (request, elapsed_ms, wall_ms)."""
        found = []
        with open(self.log_path) as f:
            for line in f:
                fields = line.split()
                if len(fields) < 4 or fields[1] != "RX":
                    continue
                req = wall = None
                for field in fields:
                    if field.startswith('req="') and field.endswith('"'):
                        req = field[5:-1]
                    elif field.startswith("t="):
                        wall = int(field[2:])
                if req is not None and wall is not None:
                    found.append((req, int(fields[0]), wall))
        return found

    def heartbeats(self):
        return [r for r in self.requests() if r[0] == "~U"]

    def stop(self):
        # SIGTERM: the board removes its link before it exits.
        terminate(self.proc)
        self.log_file.close()


class Process:
    """A Qt program started offscreen with its own settings folder. The
    service (service=True) reads its own --config file instead, and keeps its
    journal where STATE_DIRECTORY says, as under systemd."""

    def __init__(
        self, argv, workdir, name, port=None, service=False, keys="", wrapper=(), env_extra=None
    ):
        config = os.path.join(workdir, name + "-config")
        os.makedirs(os.path.join(config, "Brumholt"), exist_ok=True)
        settings = os.path.join(config, "Brumholt", "Tarvelle Monitor.conf")
        if service:
            settings = os.path.join(workdir, name + ".conf")
            argv = [*argv, "--config", settings]
        if port is not None:
            with open(settings, "w") as f:
                f.write("[General]\nPort=%s\nTime=5\n%s" % (port, keys))
        env = dict(os.environ)
        env["XDG_CONFIG_HOME"] = config
        env["XDG_STATE_HOME"] = os.path.join(workdir, name + "-state")
        # A runtime folder of its own: the program measured is the one started
        # here, never the front end of an owner that feeds a real board.
        runtime = os.path.join(workdir, name + "-run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime
        env["QT_QPA_PLATFORM"] = "offscreen"
        for key in (
            "NOTIFY_SOCKET",
            "WATCHDOG_USEC",
            "WATCHDOG_PID",
            "STATE_DIRECTORY",
            "TARVELLE_CONTROL_ENDPOINTS",
        ):
            env.pop(key, None)
        if service:
            env["STATE_DIRECTORY"] = os.path.join(workdir, name + "-state")
        env.update(env_extra or {})
        # A wrapper (valgrind) runs the program in its own process: the pid
        # is the program's.
        argv = [*wrapper, *argv]
        self.output = open(os.path.join(workdir, name + ".out"), "w")
        self.started_ms = time.time() * 1000.0
        self.proc = subprocess.Popen(
            argv, env=env, stdout=self.output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL
        )
        self.pid = self.proc.pid

    def alive(self):
        return self.proc.poll() is None

    def cpu_ticks(self):
        """utime + stime of the whole process (all threads), in clock ticks."""
        with open("/proc/%d/stat" % self.pid) as f:
            stat = f.read()
        fields = stat[stat.rindex(")") + 2 :].split()
        return int(fields[11]) + int(fields[12])

    def thread_ns(self):
        """On-CPU time of each live thread from schedstat, in ns: finer than
        the clock ticks of /proc/<pid>/stat, and it tells the threads apart.
        The main thread is "gui"; the others go by their names."""
        threads = {}
        task_dir = "/proc/%d/task" % self.pid
        for tid in os.listdir(task_dir):
            try:
                with open(os.path.join(task_dir, tid, "schedstat")) as f:
                    ns = int(f.read().split()[0])
                with open(os.path.join(task_dir, tid, "comm")) as f:
                    name = "gui" if int(tid) == self.pid else f.read().strip()
            except (OSError, ValueError, IndexError):
                continue
            threads[name] = threads.get(name, 0) + ns
        return threads

    def status_kb(self, key):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
        return 0

    def threads(self):
        return len(os.listdir("/proc/%d/task" % self.pid))

    def stop(self):
        terminate(self.proc)
        self.output.close()


class CpuWindow:
    def __init__(self, proc):
        self.proc = proc
        self.t0 = time.monotonic()
        self.ticks0 = proc.cpu_ticks()
        self.threads0 = proc.thread_ns()

    def close(self):
        wall_s = time.monotonic() - self.t0
        ticks = self.proc.cpu_ticks() - self.ticks0
        threads = self.proc.thread_ns()
        per_thread = {
            name: round((ns - self.threads0.get(name, 0)) / 1e6 * 60 / wall_s, 2)
            for name, ns in threads.items()
        }
        ns = sum(threads.values()) - sum(self.threads0.values())
        cpu_s = ticks / CLK_TCK
        return {
            "wall_s": round(wall_s, 3),
            "cpu_ticks": ticks,
            "clk_tck": CLK_TCK,
            "cpu_ms_per_min": round(cpu_s * 1000 * 60 / wall_s, 2),
            "percent_of_core": round(cpu_s * 100 / wall_s, 4),
            # One clock tick over this window, as a percentage: the figure
            # above cannot be finer than this.
            "resolution_percent": round(100.0 / CLK_TCK / wall_s, 4),
            "schedstat_ms_per_min": round(ns / 1e6 * 60 / wall_s, 2),
            "schedstat_percent_of_core": round(ns / 1e9 * 100 / wall_s, 4),
            "schedstat_ms_per_min_by_thread": per_thread,
        }


def measure_startup(args, workdir, exe=None, service=False):
    samples = []
    prefix = "service-start" if service else "start"
    for i in range(args.starts):
        board = Board(args.board, workdir, "%s%d" % (prefix, i))
        monitor = Process(
            [exe or args.monitor], workdir, "%s%d" % (prefix, i), port=board.link, service=service
        )
        try:
            if not wait_for(lambda: board.requests(), 10, 0.01):
                raise RuntimeError("no request reached the board at start %d" % i)
            first = board.requests()[0]
            samples.append(round(first[2] - monitor.started_ms, 1))
        finally:
            monitor.stop()
            board.stop()
    return {
        "starts": len(samples),
        "samples_ms": samples,
        "median_ms": statistics.median(samples),
        "min_ms": min(samples),
        "max_ms": max(samples),
    }


def first_heartbeat(board, monitor, timeout_s=10):
    if not wait_for(lambda: board.heartbeats() or not monitor.alive(), timeout_s, 0.02):
        raise RuntimeError("no heartbeat reached the board")
    if not monitor.alive():
        raise RuntimeError("the monitor exited")


def measure_heartbeating(args, workdir):
    """Board answering: timekeeping, CPU and the monitor's peak memory."""
    board = Board(args.board, workdir, "beat")
    monitor = Process([args.monitor], workdir, "beat", port=board.link)
    try:
        first_heartbeat(board, monitor)
        # Windows start half-way between ticks so each holds whole ticks.
        time.sleep(HEARTBEAT_MS / 2000)
        cpu = CpuWindow(monitor)
        want = args.intervals + 1
        # Looked at seldom, so the driver takes little CPU from the monitor.
        wait_for(lambda: len(board.heartbeats()) >= want, want * 3.5 + 10, 0.25)
        time.sleep(HEARTBEAT_MS / 2000)
        cpu_figures = cpu.close()
        hwm = monitor.status_kb("VmHWM")
        rss = monitor.status_kb("VmRSS")
        threads = monitor.threads()
        alive = monitor.alive()
    finally:
        monitor.stop()
        board.stop()
    beats = board.heartbeats()
    intervals = [b[1] - a[1] for a, b in zip(beats, beats[1:])]
    # The heartbeat timer starts as the first period request goes out, so
    # the gap from that request to the first heartbeat is one period too.
    periods = [r for r in board.requests() if r[0].startswith("~W")]
    first_gap = beats[0][1] - periods[0][1] if periods and beats else None
    if len(intervals) < args.intervals or not alive:
        raise RuntimeError("only %d heartbeat intervals" % len(intervals))
    deviations = [i - HEARTBEAT_MS for i in intervals]
    timekeeping = {
        "intervals": len(intervals),
        "span_s": round(sum(intervals) / 1000, 1),
        "intervals_ms": intervals,
        "median_ms": statistics.median(intervals),
        "max_abs_deviation_ms": max(abs(d) for d in deviations),
        "mean_ms": round(statistics.mean(intervals), 2),
        "start_to_first_heartbeat_ms": first_gap,
        # The board logs whole milliseconds.
        "resolution_ms": 1,
    }
    memory = {"vmhwm_kb": hwm, "vmrss_kb": rss, "threads": threads}
    return timekeeping, cpu_figures, memory


def measure_silent(args, workdir):
    board = Board(args.board, workdir, "silent", ["--silent"])
    monitor = Process([args.monitor], workdir, "silent", port=board.link)
    try:
        first_heartbeat(board, monitor)
        time.sleep(HEARTBEAT_MS / 2000)
        cpu = CpuWindow(monitor)
        time.sleep(args.idle_seconds)
        figures = cpu.close()
        figures["vmhwm_kb"] = monitor.status_kb("VmHWM")
        figures["requests_seen"] = len(board.requests())
        if not monitor.alive():
            raise RuntimeError("the monitor exited with the board silent")
    finally:
        monitor.stop()
        board.stop()
    return figures


def measure_gone(args, workdir):
    """The board goes away while the monitor holds its port open, as when
    the board is unplugged: its pty closes and its link disappears."""
    board = Board(args.board, workdir, "gone")
    monitor = Process([args.monitor], workdir, "gone", port=board.link)
    try:
        first_heartbeat(board, monitor)
        time.sleep(0.5)
        board.stop()
        time.sleep(HEARTBEAT_MS / 1000)
        cpu = CpuWindow(monitor)
        time.sleep(args.idle_seconds)
        figures = cpu.close()
        figures["vmhwm_kb"] = monitor.status_kb("VmHWM")
        if not monitor.alive():
            raise RuntimeError("the monitor exited with the board gone")
    finally:
        monitor.stop()
        board.stop()
    return figures


def measure_service_beside_tray(args, workdir):
    """The service and the tray program side by side, each on a board of its
    own, over the same window: CPU while the board answers, and peak memory
    at the end of it."""
    procs = {}
    boards = {}
    try:
        for name, exe, service in (
            ("service", args.service, True),
            ("tray", args.monitor, False),
        ):
            boards[name] = Board(args.board, workdir, "side-" + name)
            procs[name] = Process(
                [exe], workdir, "side-" + name, port=boards[name].link, service=service
            )
        for name in procs:
            first_heartbeat(boards[name], procs[name])
        time.sleep(HEARTBEAT_MS / 2000)
        windows = {name: CpuWindow(proc) for name, proc in procs.items()}
        time.sleep(args.service_seconds)
        figures = {}
        for name, proc in procs.items():
            if not proc.alive():
                raise RuntimeError("the %s exited" % name)
            figures[name] = windows[name].close()
            figures[name]["vmhwm_kb"] = proc.status_kb("VmHWM")
            figures[name]["vmrss_kb"] = proc.status_kb("VmRSS")
            figures[name]["threads"] = proc.threads()
            figures[name]["heartbeats"] = len(boards[name].heartbeats())
    finally:
        for proc in procs.values():
            proc.stop()
        for board in boards.values():
            board.stop()
    return figures


def start_mosquitto(workdir):
    """Debian's mosquitto on a free port of 127.0.0.1, anonymous, or None
    where it is not installed."""
    exe = shutil.which("mosquitto") or ("/usr/sbin/mosquitto" if os.access("/usr/sbin/mosquitto", os.X_OK) else None)
    if not exe:
        return None, 0
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    conf = os.path.join(workdir, "mosquitto.conf")
    with open(conf, "w") as f:
        f.write("listener %d 127.0.0.1\nallow_anonymous true\npersistence false\n" % port)
    out = open(os.path.join(workdir, "mosquitto.out"), "w")
    proc = subprocess.Popen([exe, "-c", conf], stdout=out, stderr=subprocess.STDOUT)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return proc, port
        except OSError:
            time.sleep(0.1)
    terminate(proc)
    raise RuntimeError("mosquitto did not start")


def measure_exports(args, workdir):
    """The service three times side by side over the same window, each on a
    board of its own: plain, with a metrics folder, and with the metrics and
    MQTT to a broker on 127.0.0.1. CPU while the board answers and peak
    memory: what the exports cost."""
    broker, broker_port = start_mosquitto(workdir)
    variants = [("plain", ""), ("metrics", "metrics")]
    if broker:
        variants.append(("metrics+mqtt", "metrics mqtt"))
    procs, boards = {}, {}
    try:
        for name, extras in variants:
            tag = "exports-" + name.replace("+", "-")
            boards[name] = Board(args.board, workdir, tag)
            argv = [args.service]
            keys = ""
            if "metrics" in extras:
                folder = os.path.join(workdir, tag + "-textfiles")
                os.makedirs(folder, exist_ok=True)
                argv += ["--metrics-dir", folder]
            if "mqtt" in extras:
                keys = "Mqtt_host=127.0.0.1\nMqtt_port=%d\nMqtt_topic=bench/%s\n" % (
                    broker_port,
                    tag,
                )
            procs[name] = Process(
                argv, workdir, tag, port=boards[name].link, service=True, keys=keys
            )
        for name in procs:
            first_heartbeat(boards[name], procs[name])
        time.sleep(HEARTBEAT_MS / 2000)
        windows = {name: CpuWindow(proc) for name, proc in procs.items()}
        time.sleep(args.service_seconds)
        figures = {}
        for name, proc in procs.items():
            if not proc.alive():
                raise RuntimeError("the service (%s) exited" % name)
            figures[name] = windows[name].close()
            figures[name]["vmhwm_kb"] = proc.status_kb("VmHWM")
            figures[name]["vmrss_kb"] = proc.status_kb("VmRSS")
            figures[name]["threads"] = proc.threads()
    finally:
        for proc in procs.values():
            proc.stop()
        for board in boards.values():
            board.stop()
        if broker:
            terminate(broker)
    return figures


def checks_keys(workdir, tag, count):
    """count checks that run every second and pass: files a program touches,
    MemAvailable, free space."""
    alive = os.path.join(workdir, tag + "-alive")
    with open(alive, "w"):
        pass
    kinds = [
        "Kind=file\nPath=%s\nMax_age_s=86400\n" % alive,
        "Kind=memory\nMin_available_pct=0.1\n",
        "Kind=disk\nPath=/\nMin_free_pct=0\n",
    ]
    keys = ""
    for i in range(count):
        keys += "[check.c%d]\n%sInterval_s=1\n" % (i, kinds[i % len(kinds)])
    return keys


def measure_checks(args, workdir):
    """The service twice side by side, each on a board of its own: without
    checks and with ten that run every second. The tick's cost is the main
    thread's CPU ("gui"); the checks' runs are counted on their pool's
    threads, apart from it."""
    procs, boards = {}, {}
    try:
        for name, count in (("no checks", 0), ("10 checks", 10)):
            tag = "checks-%d" % count
            boards[name] = Board(args.board, workdir, tag)
            procs[name] = Process(
                [args.service],
                workdir,
                tag,
                port=boards[name].link,
                service=True,
                keys=checks_keys(workdir, tag, count),
            )
        for name in procs:
            first_heartbeat(boards[name], procs[name])
        time.sleep(HEARTBEAT_MS / 2000)
        windows = {name: CpuWindow(proc) for name, proc in procs.items()}
        time.sleep(args.service_seconds)
        figures = {}
        for name, proc in procs.items():
            if not proc.alive():
                raise RuntimeError("the service (%s) exited" % name)
            figures[name] = windows[name].close()
            figures[name]["threads"] = proc.threads()
    finally:
        for proc in procs.values():
            proc.stop()
        for board in boards.values():
            board.stop()
    return figures


def checks_rows(v):
    rows = []
    for name, x in v.items():
        by_thread = x["schedstat_ms_per_min_by_thread"]
        main = by_thread.get("gui", 0.0)
        pool = sum(ms for thread, ms in by_thread.items() if thread.startswith("Thread (pooled"))
        rows.append(
            (
                "Service, %s (%.0f s)" % (name, x["wall_s"]),
                "main thread %.1f ms/min, check runs %.1f ms/min, %d threads"
                % (main, pool, x["threads"]),
                "",
                "",
            )
        )
    return rows


def exports_rows(v):
    rows = []
    for name, x in v.items():
        rows.append(
            (
                "Service, %s (%.0f s)" % (name, x["wall_s"]),
                "CPU %.0f ms/min (schedstat %.1f), VmHWM %.1f MiB, %d threads"
                % (x["cpu_ms_per_min"], x["schedstat_ms_per_min"], x["vmhwm_kb"] / 1024, x["threads"]),
                "",
                "",
            )
        )
    return rows


# The states a monitor spends its days in, for the per-state figures below:
# board answering, silent, gone (unplugged while open), heartbeats withheld
# (ping mode, its target refusing) and ping mode with 127.0.0.1 answering.
STATES = ("answering", "silent", "gone", "withheld", "ping")
STATE_LABELS = {
    "answering": "board answering",
    "silent": "board silent",
    "gone": "board gone",
    "withheld": "heartbeats withheld",
    "ping": "ping 127.0.0.1",
}
PROGRAM_LABELS = {"service": "service", "tray": "tray program hidden"}
TARGET_SERVICE_MS_PER_MIN = 6
TARGET_TRAY_HIDDEN_MS_PER_MIN = 10
TARGET_SERVICE_VMHWM_KB = 8 * 1024


def closed_tcp_port():
    """A port of 127.0.0.1 nobody listens on: a connection is refused at once."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class TrayHost:
    """Xvfb with trayer as the tray host, so that the tray program starts
    hidden in a real tray, as it runs nearly all the time. env is None when
    either program is missing: the tray program then runs offscreen, where
    there is no tray and its window shows."""

    def __init__(self, workdir):
        self.procs = []
        self.env = None
        if not (shutil.which("Xvfb") and shutil.which("trayer")):
            return
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        self.procs.append(xvfb)
        # -displayfd reports the display once the server accepts connections.
        with os.fdopen(read_end) as f:
            display = f.readline().strip()
        if not display:
            self.stop()
            return
        env = dict(os.environ, DISPLAY=":" + display)
        self.procs.append(
            subprocess.Popen(
                ["trayer"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL
            )
        )
        time.sleep(1)
        # A session bus with a StatusNotifier host would take the icon from
        # trayer: no bus at all.
        self.env = {
            "DISPLAY": ":" + display,
            "QT_QPA_PLATFORM": "xcb",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(workdir, "no-bus"),
        }

    def stop(self):
        for proc in reversed(self.procs):
            terminate(proc)
        self.procs = []


class StateRun:
    """One program (the service, or the tray program hidden in the tray) on a
    board of its own, brought into one of STATES."""

    def __init__(self, args, workdir, program, state, tray_env, wrapper=None, suffix=""):
        self.program, self.state = program, state
        tag = "%s-%s%s" % (program, state, suffix)
        self.board = Board(args.board, workdir, tag, ["--silent"] if state == "silent" else [])
        keys = ""
        if state == "ping":
            keys = "Ping_mode=true\nPing_mode_Addr=127.0.0.1\n"
        elif state == "withheld":
            keys = "Ping_mode=true\nPing_mode_Addr=tcp:127.0.0.1:%d\n" % closed_tcp_port()
        argv = [args.service] if program == "service" else [args.monitor, "--minimized"]
        self.proc = Process(
            argv,
            workdir,
            tag,
            port=self.board.link,
            service=program == "service",
            keys=keys,
            wrapper=wrapper(tag) if wrapper else (),
            env_extra=tray_env if program == "tray" else None,
        )
        self.phase_ms = None

    def bring_into_state(self, timeout_s):
        """Waits for the period request, which starts the heartbeat's ticks:
        their phase is known from here. The board that goes away does so
        after the first heartbeat."""
        ok = wait_for(
            lambda: not self.proc.alive() or any(r[0].startswith("~W") for r in self.board.requests()),
            timeout_s,
            0.2,
        )
        if not ok or not self.proc.alive():
            raise RuntimeError("%s (%s) sent no period" % (self.program, self.state))
        self.phase_ms = next(r[2] for r in self.board.requests() if r[0].startswith("~W"))
        if self.state == "gone":
            if not wait_for(lambda: self.board.heartbeats(), timeout_s, 0.2):
                raise RuntimeError("%s sent no heartbeat" % self.program)
            self.board.stop()

    def mid_tick_after(self, wall_ms):
        """The first moment half-way between two ticks after wall_ms: a
        window from there over whole intervals holds exactly that many ticks."""
        k = max(0, int((wall_ms - self.phase_ms - HEARTBEAT_MS / 2) // HEARTBEAT_MS) + 1)
        return self.phase_ms + k * HEARTBEAT_MS + HEARTBEAT_MS / 2

    def heartbeats_between(self, from_ms, to_ms):
        return sum(1 for r in self.board.requests() if r[0] == "~U" and from_ms <= r[2] < to_ms)

    def stop(self):
        self.proc.stop()
        self.board.stop()


def run_states(
    args, workdir, programs, measure, wrapper=None, start_timeout_s=30, suffix="", settle_ticks=5
):
    """Every program in every state side by side, each on a board of its own;
    measure(run) is called in a thread per run once all are in their state,
    and its results come back by program and state."""
    import threading

    host = TrayHost(workdir) if "tray" in programs else None
    runs = []
    results = {}
    try:
        for program in programs:
            for state in STATES:
                runs.append(
                    StateRun(args, workdir, program, state, host and host.env, wrapper, suffix)
                )
        for run in runs:
            run.bring_into_state(start_timeout_s)
        # The state settles in over the first ticks (the board found gone,
        # the first check withheld), and its notification may wait out a
        # quiet window of 10 s: none of that is the steady cost of a tick.
        # A tray notification alone costs some 60 million instructions.
        time.sleep(settle_ticks * HEARTBEAT_MS / 1000)
        errors = []

        def one(run):
            try:
                results.setdefault(run.program, {})[run.state] = measure(run)
            except Exception as e:  # reported below, after the others ended
                errors.append("%s (%s): %s" % (run.program, run.state, e))

        threads = [threading.Thread(target=one, args=(run,)) for run in runs]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if errors:
            raise RuntimeError("; ".join(errors))
        for run in runs:
            if not run.proc.alive():
                raise RuntimeError("%s (%s) exited" % (run.program, run.state))
    finally:
        for run in runs:
            run.stop()
        if host:
            host.stop()
    if host is not None:
        results["tray_in_real_tray"] = host.env is not None
    return results


def sleep_until_wall_ms(wall_ms):
    time.sleep(max(0.0, wall_ms / 1000.0 - time.time()))


def measure_state_cpu(args, workdir):
    """CPU time of the service and of the hidden tray program in every state,
    over whole tick intervals from a mid-tick moment."""
    intervals = max(1, int(args.idle_seconds * 1000 // HEARTBEAT_MS))

    def measure(run):
        start = run.mid_tick_after(time.time() * 1000 + 200)
        sleep_until_wall_ms(start)
        cpu = CpuWindow(run.proc)
        sleep_until_wall_ms(start + intervals * HEARTBEAT_MS)
        figures = cpu.close()
        figures["vmhwm_kb"] = run.proc.status_kb("VmHWM")
        figures["ticks"] = intervals
        return figures

    return run_states(args, workdir, ("service", "tray"), measure)


# Frames every piece of work passes through (start-up, the event loop, signal
# delivery): inclusive, each holds nearly all of it, and says nothing of
# where it goes.
PLUMBING = (
    "(below main)",
    "__libc_start_main",
    "main [",
    "::exec(",
    "processEvents(",
    "g_main_context_",
    "g_main_dispatch",
    "QCoreApplication::sendEvent(",
    "QCoreApplication::notifyInternal2(",
    "QApplication::notify(",
    "QApplicationPrivate::notify_helper(",
    "QCoreApplicationPrivate::sendPostedEvents(",
    "QCoreApplication::sendPostedEvents(",
    "postEventSourceDispatch",
    "timerSourceDispatch",
    "QObject::event(",
    "QMetaObject::activate(",
    "QSlotObjectBase",
    "QThreadPrivate::start(",
    "start_thread",
    "clone3",
)


def annotate(path, inclusive, top):
    """The top functions of a callgrind dump: (instructions, share, name),
    without the frames of PLUMBING and unnamed addresses."""
    out = subprocess.run(
        [
            "callgrind_annotate",
            "--inclusive=%s" % ("yes" if inclusive else "no"),
            "--auto=no",
            "--threshold=100",
            path,
        ],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    rows = []
    total = None
    for line in out.splitlines():
        fields = line.split()
        if not fields:
            continue
        if total is None and fields[-2:] == ["PROGRAM", "TOTALS"]:
            total = int(fields[0].replace(",", ""))
            continue
        if total is None:
            continue
        number = fields[0].replace(",", "")
        if not number.isdigit() or len(fields) < 3 or not fields[1].startswith("("):
            continue
        # "file:function [object]": the function and its library are enough.
        name, _, where = " ".join(fields[2:]).partition(" [")
        if ":" in name:
            name = name.split(":", 1)[1]
        if name.startswith("0x") or any(p in name + " [" for p in PLUMBING):
            continue
        if len(name) > 150:
            name = name[:147] + "..."
        if where:
            name += " [%s]" % os.path.basename(where.rstrip("]"))
        rows.append((int(number), fields[1].strip("()"), name))
        if len(rows) >= top:
            break
    return total, rows


def measure_callgrind(args, workdir):
    """Instructions per tick under callgrind: the counters are zeroed
    half-way between two ticks and dumped whole intervals later, so each dump
    holds exactly --callgrind-ticks ticks and whatever else ran meanwhile
    (timers, the event loop, the worker thread). Unlike CPU time, this figure
    does not move with the machine's load."""
    ticks = args.callgrind_ticks
    outdir = os.path.join(workdir, "callgrind")
    os.makedirs(outdir, exist_ok=True)
    wrapper = lambda tag: (
        "valgrind",
        "--tool=callgrind",
        "--callgrind-out-file=%s" % os.path.join(outdir, tag + ".out"),
    )

    def control(run, command):
        subprocess.run(
            ["callgrind_control", command, str(run.proc.pid)],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            check=True,
            timeout=60,
        )

    def measure(run):
        # callgrind_control takes a moment: a tick's middle leaves it 1.5 s.
        start = run.mid_tick_after(time.time() * 1000 + 500)
        sleep_until_wall_ms(start)
        control(run, "--zero")
        sleep_until_wall_ms(start + ticks * HEARTBEAT_MS)
        control(run, "--dump")
        tag = "%s-%s-cg" % (run.program, run.state)
        dump = os.path.join(outdir, tag + ".out.1")
        if not wait_for(lambda: os.path.exists(dump), 30, 0.2):
            raise RuntimeError("no callgrind dump")
        total, inclusive = annotate(dump, True, args.callgrind_top)
        _, self_cost = annotate(dump, False, args.callgrind_top)
        figures = {
            "ticks": ticks,
            "instructions": total,
            "instructions_per_tick": total // ticks,
            "inclusive": inclusive,
            "self": self_cost,
        }
        if run.state in ("answering", "ping"):
            figures["heartbeats_seen"] = run.heartbeats_between(start, start + ticks * HEARTBEAT_MS)
        if args.keep_callgrind:
            os.makedirs(args.keep_callgrind, exist_ok=True)
            shutil.copy(dump, os.path.join(args.keep_callgrind, tag + ".callgrind"))
        return figures

    return run_states(
        args,
        workdir,
        ("service", "tray"),
        measure,
        wrapper,
        start_timeout_s=300,
        suffix="-cg",
        # Slower under callgrind: the state and its notification come later,
        # and a tray program's balloon stays up (and paints) for 10 s.
        settle_ticks=20,
    )


def state_rows(cpu, cg):
    """The per-state table: CPU time and instructions per tick."""
    rows = []
    for program in ("service", "tray"):
        target = TARGET_SERVICE_MS_PER_MIN if program == "service" else TARGET_TRAY_HIDDEN_MS_PER_MIN
        base_cg = cg[program]["answering"]["instructions_per_tick"] if cg else None
        for state in STATES:
            label = "%s, %s" % (PROGRAM_LABELS[program], STATE_LABELS[state])
            if cpu:
                x = cpu[program][state]
                rows.append(
                    (
                        "CPU, %s (%d ticks)" % (label, x["ticks"]),
                        "%.1f ms/min (clock ticks %.0f)" % (x["schedstat_ms_per_min"], x["cpu_ms_per_min"]),
                        "<= %d ms/min" % target,
                        yes(x["schedstat_ms_per_min"] <= target),
                    )
                )
            if cg:
                x = cg[program][state]
                rows.append(
                    (
                        "Instructions per tick, %s (%d ticks)" % (label, x["ticks"]),
                        "{:,}".format(x["instructions_per_tick"]),
                        "" if state == "answering" else "<= answering",
                        ""
                        if state == "answering"
                        else yes(x["instructions_per_tick"] <= base_cg * IDLE_MARGIN),
                    )
                )
    if cpu:
        hwm = max(x["vmhwm_kb"] for x in cpu["service"].values())
        rows.append(
            (
                "Peak memory (VmHWM), service, highest of the states",
                "%.1f MiB" % (hwm / 1024),
                "<= %d MiB" % (TARGET_SERVICE_VMHWM_KB // 1024),
                yes(hwm <= TARGET_SERVICE_VMHWM_KB),
            )
        )
    return rows


def breakdown_text(cg):
    """Where the instructions go: the top functions of each run, inclusive
    (with what they call) and on their own."""
    out = []
    for program in ("service", "tray"):
        for state in STATES:
            x = cg[program][state]
            out.append(
                "== %s, %s: %s instructions over %d ticks (%s per tick)"
                % (
                    PROGRAM_LABELS[program],
                    STATE_LABELS[state],
                    "{:,}".format(x["instructions"]),
                    x["ticks"],
                    "{:,}".format(x["instructions_per_tick"]),
                )
            )
            for title, key in (("inclusive", "inclusive"), ("self", "self")):
                out.append("-- %s" % title)
                for number, share, name in x[key]:
                    out.append("%14s %7s  %s" % ("{:,}".format(number // x["ticks"]), share, name))
            out.append("")
    return "\n".join(out)


def measure_service(args, workdir):
    log("service: %d starts of tarvelle-monitord and of tarvelle-monitor" % args.starts)
    startup = measure_startup(args, workdir, args.service, service=True)
    tray_startup = measure_startup(args, workdir)
    log("service beside the tray program: %.0f s" % args.service_seconds)
    side = measure_service_beside_tray(args, workdir)
    ratio = side["service"]["vmhwm_kb"] / side["tray"]["vmhwm_kb"]
    return {
        "startup": startup,
        "tray_startup": tray_startup,
        "cpu": {"service": side["service"], "tray": side["tray"]},
        "memory": {
            "service_vmhwm_kb": side["service"]["vmhwm_kb"],
            "tray_vmhwm_kb": side["tray"]["vmhwm_kb"],
            "ratio": round(ratio, 3),
        },
        "met": {
            "startup": startup["median_ms"] < TARGET_STARTUP_MS,
            "cpu": side["service"]["percent_of_core"] < TARGET_CPU_PERCENT,
            "memory": ratio < TARGET_SERVICE_MEMORY_RATIO,
        },
    }


def service_rows(v):
    mib = lambda kb: "%.1f MiB" % (kb / 1024)
    cpu = lambda x: "%.3f %% of a core: %.0f ms/min (schedstat %.1f)" % (
        x["percent_of_core"],
        x["cpu_ms_per_min"],
        x["schedstat_ms_per_min"],
    )
    s, t, c, m = v["startup"], v["tray_startup"], v["cpu"], v["memory"]
    return [
        (
            "Service start-up to first request (median of %d)" % s["starts"],
            "%.0f ms (%.0f..%.0f)" % (s["median_ms"], s["min_ms"], s["max_ms"]),
            "< %d ms" % TARGET_STARTUP_MS,
            yes(v["met"]["startup"]),
        ),
        (
            "Tray program start-up, same run (median of %d)" % t["starts"],
            "%.0f ms (%.0f..%.0f)" % (t["median_ms"], t["min_ms"], t["max_ms"]),
            "",
            "",
        ),
        (
            "CPU, service, board answering (%.0f s)" % c["service"]["wall_s"],
            cpu(c["service"]),
            "< %.1f %%" % TARGET_CPU_PERCENT,
            yes(v["met"]["cpu"]),
        ),
        ("CPU, tray program beside it (%.0f s)" % c["tray"]["wall_s"], cpu(c["tray"]), "", ""),
        ("Peak memory (VmHWM), service", mib(m["service_vmhwm_kb"]), "", ""),
        ("Peak memory (VmHWM), tray program beside it", mib(m["tray_vmhwm_kb"]), "", ""),
        (
            "Peak memory ratio, service / tray program",
            "%.0f %%" % (100 * m["ratio"]),
            "< %.0f %%" % (100 * TARGET_SERVICE_MEMORY_RATIO),
            yes(v["met"]["memory"]),
        ),
    ]


def format_table(rows):
    head = ("Figure", "Measured", "Target", "Met")
    widths = [max(len(str(row[i])) for row in rows + [head]) for i in range(4)]
    line = lambda row: "| " + " | ".join(str(v).ljust(w) for v, w in zip(row, widths)) + " |"
    out = [line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    out += [line(row) for row in rows]
    return "\n".join(out)


def measure_bare_window(args, workdir, extra=()):
    bare = Process([args.bare, *extra], workdir, "bare" + "".join(extra))
    try:
        time.sleep(args.bare_seconds)
        if not bare.alive():
            raise RuntimeError("the bare window exited")
        hwm = bare.status_kb("VmHWM")
        rss = bare.status_kb("VmRSS")
        threads = bare.threads()
    finally:
        bare.stop()
    return {"vmhwm_kb": hwm, "vmrss_kb": rss, "threads": threads}


def measure_inprocess(args, workdir):
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    argv = [args.inprocess, "--board", args.board]
    argv += ["--requests", str(args.requests), "--ticks", str(args.ticks)]
    with open(os.path.join(workdir, "inprocess.err"), "w") as err:
        # A group of its own: if it hangs, its board and pings go with it.
        proc = subprocess.Popen(
            argv,
            env=env,
            stdout=subprocess.PIPE,
            stderr=err,
            stdin=subprocess.DEVNULL,
            start_new_session=True,
        )
        try:
            out, _ = proc.communicate(timeout=300)
        finally:
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
    if proc.returncode != 0:
        raise RuntimeError("tarvelle-bench-inprocess failed (%d)" % proc.returncode)
    return json.loads(out)


def yes(ok):
    return "yes" if ok else "NO"


def table(r):
    s, t, c, m, b, g, h = (
        r["startup"],
        r["timekeeping"],
        r["cpu"],
        r["memory"],
        r["burst"],
        r["responsiveness"],
        r["responsiveness_hanging"],
    )
    mib = lambda kb: "%.1f MiB" % (kb / 1024)
    rows = [
        (
            "Start-up to first request (median of %d)" % s["starts"],
            "%.0f ms (%.0f..%.0f)" % (s["median_ms"], s["min_ms"], s["max_ms"]),
            "< %d ms" % TARGET_STARTUP_MS,
            yes(r["met"]["startup"]),
        ),
        (
            "Heartbeat interval, median (%d intervals, %.0f s)" % (t["intervals"], t["span_s"]),
            "%.0f ms" % t["median_ms"],
            "3000 ms",
            "",
        ),
        (
            "Heartbeat interval, largest deviation",
            "%d ms" % t["max_abs_deviation_ms"],
            "<= %d ms" % TARGET_DEVIATION_MS,
            yes(r["met"]["timekeeping"]),
        ),
        (
            "Heartbeat timer start to first heartbeat",
            "%s ms" % t["start_to_first_heartbeat_ms"],
            "",
            "",
        ),
    ]
    for key, label in (
        ("answering", "board answering"),
        ("silent", "board silent"),
        ("gone", "board gone"),
    ):
        x = c[key]
        rows.append(
            (
                "CPU, %s (%.0f s)" % (label, x["wall_s"]),
                "%.3f %% of a core: %.0f ms/min (schedstat %.1f, worker %.1f)"
                % (
                    x["percent_of_core"],
                    x["cpu_ms_per_min"],
                    x["schedstat_ms_per_min"],
                    x["schedstat_ms_per_min_by_thread"].get("SerialThread", 0),
                ),
                "< %.1f %%" % TARGET_CPU_PERCENT
                + ("" if key == "answering" else ", <= answering"),
                yes(r["met"]["cpu_" + key]),
            )
        )
    rows += [
        ("Peak memory (VmHWM), monitor", mib(m["monitor_vmhwm_kb"]), "", ""),
        ("Peak memory (VmHWM), bare Qt window + tray icon", mib(m["bare_vmhwm_kb"]), "", ""),
        (
            "Peak memory ratio, monitor / bare window",
            "%.2f x" % m["ratio"],
            "<= %.1f x" % TARGET_MEMORY_RATIO,
            yes(r["met"]["memory"]),
        ),
        (
            "Peak memory ratio, monitor / bare window with one text line",
            "%.2f x (%s)" % (m["ratio_to_bare_text"], mib(m["bare_text_vmhwm_kb"])),
            "",
            "",
        ),
        (
            "Burst: requests at the board, queued ones in order",
            "%d of %d, %s"
            % (b["delivered"], b["submitted"], "in order" if b["in_order"] else "OUT OF ORDER"),
            "%d of %d, in order" % (b["submitted"], b["submitted"]),
            yes(r["met"]["delivery"]),
        ),
        (
            "Burst: throughput",
            "%.1f tx/s (%.2f ms each)" % (b["tps"], b["per_transaction_ms"]),
            ">= %.0f tx/s" % (TARGET_THROUGHPUT_RATIO * b["limit_tps"]),
            yes(r["met"]["throughput"]),
        ),
        (
            "Burst: quiet-gap limit, 1000/(%d + %.2f ms)" % (b["quiet_ms"], b["reply_latency_ms"]),
            "%.1f tx/s (reached %.0f %%)" % (b["limit_tps"], 100 * b["ratio_to_limit"]),
            "",
            "",
        ),
        (
            "GUI thread blocked per tick, ping 127.0.0.1 (%d ticks)" % g["ticks"],
            "median %.1f ms, max %.1f ms, CPU max %.1f ms (%d of %d answered)"
            % (
                g["median_stall_ms"],
                g["max_stall_ms"],
                g["max_stall_cpu_ms"],
                g["ping_answered"],
                g["ticks"],
            ),
            "<= %d ms" % TARGET_TICK_STALL_MS,
            yes(r["met"]["tick_stall"]),
        ),
        (
            "GUI thread blocked per tick, ping hangs (%d ticks)" % h["ticks"],
            "median %.1f ms, max %.1f ms, CPU max %.1f ms (%d of %d answered)"
            % (
                h["median_stall_ms"],
                h["max_stall_ms"],
                h["max_stall_cpu_ms"],
                h["ping_answered"],
                h["ticks"],
            ),
            "<= %d ms" % TARGET_TICK_STALL_MS,
            yes(r["met"]["tick_stall_hanging"]),
        ),
        (
            "GUI thread, longest gap before the first tick",
            "%.1f ms" % max(g["floor_stall_ms"], h["floor_stall_ms"]),
            "",
            "",
        ),
    ]
    rows += service_rows(r["service"])
    return format_table(rows)


def main():
    # A TERM ends the run like Ctrl+C: the finally clauses stop every
    # monitor and board this run started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(here, "..", "..", "build-bench"))
    parser.add_argument("--out", help="JSON file (default: BUILD_DIR/benchmark.json)")
    parser.add_argument("--starts", type=int, default=7)
    parser.add_argument("--intervals", type=int, default=21, help="heartbeat intervals, >= 20")
    parser.add_argument("--idle-seconds", type=float, default=60)
    parser.add_argument("--bare-seconds", type=float, default=5)
    parser.add_argument("--requests", type=int, default=1000)
    parser.add_argument("--ticks", type=int, default=5)
    parser.add_argument(
        "--service-seconds",
        type=float,
        default=60,
        help="how long the service and the tray program run side by side",
    )
    parser.add_argument(
        "--service-only",
        action="store_true",
        help="only the service beside the tray program: start-up, CPU and peak memory",
    )
    parser.add_argument(
        "--exports",
        action="store_true",
        help="only the service plain, with metrics, and with metrics and MQTT "
        "(mosquitto on 127.0.0.1), side by side for --service-seconds",
    )
    parser.add_argument(
        "--checks",
        action="store_true",
        help="only the service without checks and with ten run every second, side by "
        "side for --service-seconds: the main thread's CPU beside the checks' own",
    )
    parser.add_argument(
        "--states-only",
        action="store_true",
        help="only the per-state figures: CPU time and instructions per tick of the "
        "service and of the tray program hidden in the tray",
    )
    parser.add_argument(
        "--callgrind-ticks", type=int, default=10, help="ticks counted under callgrind, per run"
    )
    parser.add_argument(
        "--callgrind-top", type=int, default=25, help="functions listed per run in the breakdown"
    )
    parser.add_argument("--keep-callgrind", metavar="DIR", help="keep the callgrind dumps here")
    parser.add_argument(
        "--no-callgrind", action="store_true", help="leave out the instruction counts"
    )
    args = parser.parse_args()

    build = os.path.abspath(args.build_dir)
    args.monitor = os.path.join(build, "src", "tarvelle-monitor")
    args.board = os.path.join(build, "tools", "virtual-board", "tarvelle-virtual-board")
    args.bare = os.path.join(build, "tools", "benchmark", "tarvelle-bench-bare-window")
    args.inprocess = os.path.join(build, "tools", "benchmark", "tarvelle-bench-inprocess")
    args.service = os.path.join(build, "src", "service", "tarvelle-monitord")
    out = args.out or os.path.join(build, "benchmark.json")
    needed = [args.monitor, args.board, args.service]
    if not (args.service_only or args.exports or args.states_only or args.checks):
        needed += [args.bare, args.inprocess]
    for exe in needed:
        if not os.access(exe, os.X_OK):
            sys.exit("missing %s: build first (tools/benchmark.sh)" % exe)

    r = {
        "machine": {
            "cores": os.cpu_count(),
            "kernel": platform.release(),
            "load_before": load_average(),
        },
        "started": time.strftime("%Y-%m-%d %H:%M:%S"),
    }
    began = time.monotonic()
    if args.exports:
        with tempfile.TemporaryDirectory(prefix="tarvelle-bench.") as workdir:
            r["exports"] = measure_exports(args, workdir)
        r["machine"]["load_after"] = load_average()
        r["duration_s"] = round(time.monotonic() - began, 1)
        finish(r, out, format_table(exports_rows(r["exports"])))
        return
    if args.checks:
        with tempfile.TemporaryDirectory(prefix="tarvelle-bench.") as workdir:
            r["checks"] = measure_checks(args, workdir)
        r["machine"]["load_after"] = load_average()
        r["duration_s"] = round(time.monotonic() - began, 1)
        finish(r, out, format_table(checks_rows(r["checks"])))
        return
    if args.states_only:
        with tempfile.TemporaryDirectory(prefix="tarvelle-bench.") as workdir:
            measure_states(args, workdir, r)
        r["machine"]["load_after"] = load_average()
        r["duration_s"] = round(time.monotonic() - began, 1)
        finish(r, out, format_table(state_rows(r["states_cpu"], r.get("callgrind"))))
        write_breakdown(r, out)
        return
    if args.service_only:
        with tempfile.TemporaryDirectory(prefix="tarvelle-bench.") as workdir:
            r["service"] = measure_service(args, workdir)
        r["machine"]["load_after"] = load_average()
        r["duration_s"] = round(time.monotonic() - began, 1)
        finish(r, out, format_table(service_rows(r["service"])))
        return
    with tempfile.TemporaryDirectory(prefix="tarvelle-bench.") as workdir:
        log("start-up: %d starts" % args.starts)
        r["startup"] = measure_startup(args, workdir)
        log("board answering: %d heartbeat intervals" % args.intervals)
        r["timekeeping"], answering, monitor_memory = measure_heartbeating(args, workdir)
        log("board silent: %.0f s" % args.idle_seconds)
        silent = measure_silent(args, workdir)
        log("board gone: %.0f s" % args.idle_seconds)
        gone = measure_gone(args, workdir)
        log("bare Qt window: %.0f s, then with one line of text" % args.bare_seconds)
        bare = measure_bare_window(args, workdir)
        bare_text = measure_bare_window(args, workdir, ["--text"])
        log("in-process: burst of %d, %d ping ticks" % (args.requests, args.ticks))
        inproc = measure_inprocess(args, workdir)
        r["service"] = measure_service(args, workdir)
        measure_states(args, workdir, r)

    r["cpu"] = {"answering": answering, "silent": silent, "gone": gone}
    monitor_peak = max(monitor_memory["vmhwm_kb"], silent["vmhwm_kb"], gone["vmhwm_kb"])
    r["memory"] = {
        "monitor_vmhwm_kb": monitor_peak,
        "monitor_threads": monitor_memory["threads"],
        "bare_vmhwm_kb": bare["vmhwm_kb"],
        "bare_threads": bare["threads"],
        "ratio": round(monitor_peak / bare["vmhwm_kb"], 3),
        "bare_text_vmhwm_kb": bare_text["vmhwm_kb"],
        "ratio_to_bare_text": round(monitor_peak / bare_text["vmhwm_kb"], 3),
    }
    r["latency"] = inproc["latency"]
    r["burst"] = inproc["burst"]
    r["responsiveness"] = inproc["responsiveness"]
    r["responsiveness_hanging"] = inproc["responsiveness_hanging"]
    r["machine"]["load_after"] = load_average()
    r["duration_s"] = round(time.monotonic() - began, 1)

    b = r["burst"]
    # Idle may cost no more than heartbeating. That comparison uses the
    # schedstat figures: a few clock ticks per window are too coarse for it.
    # The margin covers run-to-run noise.
    idle_ok = lambda x: (
        x["percent_of_core"] < TARGET_CPU_PERCENT
        and x["schedstat_ms_per_min"] <= answering["schedstat_ms_per_min"] * IDLE_MARGIN
    )
    r["met"] = {
        "startup": r["startup"]["median_ms"] < TARGET_STARTUP_MS,
        "timekeeping": r["timekeeping"]["max_abs_deviation_ms"] <= TARGET_DEVIATION_MS,
        "cpu_answering": answering["percent_of_core"] < TARGET_CPU_PERCENT,
        "cpu_silent": idle_ok(silent),
        "cpu_gone": idle_ok(gone),
        "memory": r["memory"]["ratio"] <= TARGET_MEMORY_RATIO,
        "delivery": b["delivered"] == b["submitted"] and b["in_order"] and b["complete"],
        "throughput": b["ratio_to_limit"] >= TARGET_THROUGHPUT_RATIO,
        "tick_stall": r["responsiveness"]["max_stall_ms"] <= TARGET_TICK_STALL_MS,
        "tick_stall_hanging": r["responsiveness_hanging"]["max_stall_ms"] <= TARGET_TICK_STALL_MS,
    }

    finish(r, out, table(r) + "\n\n" + format_table(state_rows(r["states_cpu"], r.get("callgrind"))))
    write_breakdown(r, out)


def measure_states(args, workdir, r):
    log("every state, service and tray program hidden side by side: %.0f s" % args.idle_seconds)
    r["states_cpu"] = measure_state_cpu(args, workdir)
    if args.no_callgrind:
        return
    if not (shutil.which("valgrind") and shutil.which("callgrind_control")):
        log("no valgrind: no instruction counts")
        return
    log("every state under callgrind: %d ticks" % args.callgrind_ticks)
    r["callgrind"] = measure_callgrind(args, workdir)


def write_breakdown(r, out):
    if "callgrind" not in r:
        return
    path = os.path.splitext(out)[0] + "-callgrind.txt"
    with open(path, "w") as f:
        f.write(breakdown_text(r["callgrind"]) + "\n")
    print("Callgrind breakdown (per tick): %s" % path)


def finish(r, out, text):
    with open(out, "w") as f:
        json.dump(r, f, indent=2)
        f.write("\n")
    print(text)
    print()
    print(
        "load average (1/5/15 min): %s before, %s after; %d cores; %.0f s"
        % (
            "/".join("%.2f" % x for x in r["machine"]["load_before"]),
            "/".join("%.2f" % x for x in r["machine"]["load_after"]),
            r["machine"]["cores"],
            r["duration_s"],
        )
    )
    print("JSON: %s" % out)


if __name__ == "__main__":
    main()
