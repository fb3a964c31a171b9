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


def side_by_side(boards, procs, seconds, exited):
    """Each program's CPU window over the same seconds, once each has fed its
    board; exited names a program that died meanwhile ("the %s exited")."""
    for name in procs:
        first_heartbeat(boards[name], procs[name])
    time.sleep(HEARTBEAT_MS / 2000)
    windows = {name: CpuWindow(proc) for name, proc in procs.items()}
    time.sleep(seconds)
    figures = {}
    for name, proc in procs.items():
        if not proc.alive():
            raise RuntimeError(exited % name)
        figures[name] = windows[name].close()
        figures[name]["vmhwm_kb"] = proc.status_kb("VmHWM")
        figures[name]["vmrss_kb"] = proc.status_kb("VmRSS")
        figures[name]["threads"] = proc.threads()
    return figures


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
        figures = side_by_side(boards, procs, args.service_seconds, "the %s exited")
        for name in procs:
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
        figures = side_by_side(boards, procs, args.service_seconds, "the service (%s) exited")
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
        figures = side_by_side(boards, procs, args.service_seconds, "the service (%s) exited")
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


# The references beside the programs in every state: the C feeder (the
# limit), a bare Qt event loop with QSerialPort, and a bare Qt program of the
# programs' shape (a worker thread, the 10 ms quiet gap: the floor).
REFERENCES = ("limit", "qtloop", "qtfloor")
PROGRAM_LABELS.update(
    {
        "limit": "C feeder (the limit)",
        "qtloop": "bare Qt loop, QSerialPort",
        "qtfloor": "bare Qt, the programs' shape",
    }
)


class StateRun:
    """One program (a reference, the service, or the tray program hidden in
    the tray) on a board of its own, brought into one of STATES."""

    def __init__(self, args, workdir, program, state, tray_env, wrapper=None, suffix=""):
        self.args, self.workdir = args, workdir
        self.program, self.state = program, state
        self.tag = tag = "%s-%s%s" % (program, state, suffix)
        self.board_extra = ["--silent"] if state == "silent" else []
        self.link = os.path.join(workdir, tag)
        self.unavailable = None
        self.balloon_seen = False
        # In a real tray the tray program starts before its board: the port
        # missing, then the board there, are two notifications (protection
        # lost, restored), so that a balloon has shown in every state.
        self.delayed = program == "tray" and tray_env is not None and wrapper is None
        self.board = None if self.delayed else Board(args.board, workdir, tag, self.board_extra)
        refused = "127.0.0.1:%d" % closed_tcp_port()
        if program in REFERENCES:
            argv = [getattr(args, program), "--port", self.link]
            if state == "ping":
                argv += ["--ping", "127.0.0.1"]
            elif state == "withheld":
                argv += ["--tcp", refused]
            self.proc = Process(argv, workdir, tag)
            self.phase_ms = None
            return
        keys = ""
        if state == "ping":
            keys = "Ping_mode=true\nPing_mode_Addr=127.0.0.1\n"
        elif state == "withheld":
            keys = "Ping_mode=true\nPing_mode_Addr=tcp:%s\n" % refused
        argv = [args.service] if program == "service" else [args.monitor, "--minimized"]
        self.proc = Process(
            argv,
            workdir,
            tag,
            port=self.link,
            service=program == "service",
            keys=keys,
            wrapper=wrapper(tag) if wrapper else (),
            env_extra=tray_env if program == "tray" else None,
        )
        self.phase_ms = None

    def start_board(self):
        if self.board is None:
            self.board = Board(self.args.board, self.workdir, self.tag, self.board_extra)

    def bring_into_state(self, timeout_s):
        """Waits for the period request, which starts the heartbeat's ticks:
        their phase is known from here. The board that goes away does so
        after the first heartbeat. A reference that cannot run here (ping
        mode without an ICMP socket) is left out, not failed."""
        ok = wait_for(
            lambda: not self.proc.alive() or any(r[0].startswith("~W") for r in self.board.requests()),
            timeout_s,
            0.2,
        )
        if self.program in REFERENCES and not self.proc.alive():
            with open(os.path.join(self.workdir, self.tag + ".out")) as f:
                why = f.read().strip().splitlines()
            self.unavailable = "exited %d%s" % (
                self.proc.proc.returncode,
                (": " + why[-1]) if why else "",
            )
            return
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
        if self.board is not None:
            self.board.stop()


def visible_windows(pid, env):
    """How many mapped windows the process has on the tray host's display
    (the tray icon, and a balloon while one shows); None without xdotool."""
    if not shutil.which("xdotool"):
        return None
    out = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
        env=dict(os.environ, **env),
        capture_output=True,
        text=True,
    ).stdout
    return len(out.split())


def run_states(
    args,
    workdir,
    programs,
    measure,
    wrapper=None,
    start_timeout_s=30,
    suffix="",
    settle_ticks=5,
):
    """Every program in every state side by side, each on a board of its own.
    measure is one function or a list of them, phases run one after the
    other: each is called in a thread per run once all are in their state,
    and the dictionaries they return are merged, by program and state."""
    import threading

    phases = measure if isinstance(measure, (list, tuple)) else [measure]
    host = TrayHost(workdir) if "tray" in programs else None
    runs = []
    results = {}
    watching = threading.Event()
    watcher = None
    try:
        for program in programs:
            for state in STATES:
                runs.append(
                    StateRun(args, workdir, program, state, host and host.env, wrapper, suffix)
                )
        # A balloon is a window of the tray program's own beside its tray
        # icon's, looked for from its start until the figures are taken.
        tray_runs = [run for run in runs if run.delayed]
        if tray_runs:
            watcher = threading.Thread(target=watch_balloons, args=(tray_runs, host.env, watching))
            watcher.start()
            # Long enough for the tray program to be up and to find no port.
            time.sleep(3)
            for run in runs:
                run.start_board()
        for run in runs:
            run.bring_into_state(start_timeout_s)
        # The state settles in over the first ticks (the board found gone,
        # the first check withheld), and its notification may wait out a
        # quiet window of 10 s: none of that is the steady cost of a tick.
        # A tray notification alone costs some 60 million instructions.
        time.sleep(settle_ticks * HEARTBEAT_MS / 1000)
        watching.set()
        if watcher:
            watcher.join()
        errors = []
        for run in runs:
            if run.unavailable:
                results.setdefault(run.program, {})[run.state] = {"not_measured": run.unavailable}

        for phase in phases:

            def one(run):
                try:
                    figures = phase(run)
                    results.setdefault(run.program, {}).setdefault(run.state, {}).update(figures)
                except Exception as e:  # reported below, after the others ended
                    errors.append("%s (%s): %s" % (run.program, run.state, e))

            threads = [
                threading.Thread(target=one, args=(run,)) for run in runs if not run.unavailable
            ]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        if errors:
            raise RuntimeError("; ".join(errors))
        for run in runs:
            if not run.unavailable and not run.proc.alive():
                raise RuntimeError("%s (%s) exited" % (run.program, run.state))
            if run.delayed:
                results[run.program][run.state]["balloon_seen"] = run.balloon_seen
    finally:
        watching.set()
        if watcher:
            watcher.join()
        for run in runs:
            run.stop()
        if host:
            host.stop()
    if host is not None:
        results["tray_in_real_tray"] = host.env is not None
    return results


def watch_balloons(runs, env, done):
    """Marks each run whose process had more than its tray icon's window
    mapped at some moment until done is set: a balloon showed."""
    while not done.wait(0.5):
        for run in runs:
            count = visible_windows(run.proc.pid, env)
            if count is not None and count >= 2:
                run.balloon_seen = True


def sleep_until_wall_ms(wall_ms):
    time.sleep(max(0.0, wall_ms / 1000.0 - time.time()))


def read_stat_ticks(pid):
    """utime, stime, cutime, cstime of the process, in clock ticks: its
    threads, live and ended, and the children it has reaped."""
    with open("/proc/%d/stat" % pid) as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2 :].split()
    return [int(x) for x in fields[11:15]]


def read_tasks(pid):
    """{tid: (on-CPU ns from schedstat, voluntary + involuntary context
    switches)} of every live thread."""
    tasks = {}
    task_dir = "/proc/%d/task" % pid
    for tid in os.listdir(task_dir):
        try:
            with open(os.path.join(task_dir, tid, "schedstat")) as f:
                ns = int(f.read().split()[0])
            switches = 0
            with open(os.path.join(task_dir, tid, "status")) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        switches += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            continue
        tasks[int(tid)] = (ns, switches)
    return tasks


def read_smaps_rollup(pid):
    """Rss, Pss and Private_Dirty in kB; {} where the kernel has no
    smaps_rollup."""
    found = {}
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("Rss", "Pss", "Private_Dirty"):
                    found[key] = int(rest.split()[0])
    except OSError:
        pass
    return found


def gl_stack_loaded(pid):
    """Whether an OpenGL stack (libGL, Mesa's DRI drivers, LLVM) is mapped."""
    try:
        with open("/proc/%d/maps" % pid) as f:
            maps = f.read()
    except OSError:
        return None
    return any(name in maps for name in ("libGLX", "libGL.so", "_dri.so", "libLLVM"))


class StateWindow:
    """CPU and wake-ups of one process over a window. Threads are sampled
    during it, so that one that ends inside the window still counts up to
    its last sample; the children the process reaps count through cutime
    and cstime."""

    def __init__(self, pid):
        self.pid = pid
        self.t0 = time.monotonic()
        self.first = read_tasks(pid)
        self.last = dict(self.first)
        self.stat0 = read_stat_ticks(pid)

    def sample(self):
        try:
            self.last.update(read_tasks(self.pid))
        except OSError:
            pass

    def close(self, ticks):
        self.sample()
        wall_s = time.monotonic() - self.t0
        stat = read_stat_ticks(self.pid)
        ns = sum(v[0] - self.first.get(tid, (0, 0))[0] for tid, v in self.last.items())
        switches = sum(v[1] - self.first.get(tid, (0, 0))[1] for tid, v in self.last.items())
        own_ticks = stat[0] + stat[1] - self.stat0[0] - self.stat0[1]
        child_ticks = stat[2] + stat[3] - self.stat0[2] - self.stat0[3]
        per_min = lambda ms: round(ms * 60 / wall_s, 2)
        return {
            "wall_s": round(wall_s, 3),
            "ticks": ticks,
            # The figure judged: the threads' schedstat (ns), and the reaped
            # children's time, which /proc gives in clock ticks only.
            "cpu_ms_per_min": per_min(ns / 1e6 + child_ticks * 1000 / CLK_TCK),
            "own_ms_per_min": per_min(ns / 1e6),
            "children_ms_per_min": per_min(child_ticks * 1000 / CLK_TCK),
            "stat_ms_per_min": per_min((own_ticks + child_ticks) * 1000 / CLK_TCK),
            "clk_tck": CLK_TCK,
            "wakeups_per_tick": round(switches / ticks, 2),
            "threads": len(os.listdir("/proc/%d/task" % self.pid)),
            # The names the earlier per-state table used.
            "schedstat_ms_per_min": per_min(ns / 1e6),
        }


def measure_state_figures(args, run, ticks):
    """CPU with children, wake-ups per tick and memory of one run, over
    whole tick intervals from a mid-tick moment."""
    start = run.mid_tick_after(time.time() * 1000 + 200)
    end = start + ticks * HEARTBEAT_MS
    sleep_until_wall_ms(start)
    window = StateWindow(run.proc.pid)
    while time.time() * 1000 < end:
        time.sleep(min(1.0, max(0.0, end / 1000 - time.time())))
        window.sample()
    figures = window.close(ticks)
    memory = read_smaps_rollup(run.proc.pid)
    figures["rss_kb"] = memory.get("Rss")
    figures["pss_kb"] = memory.get("Pss")
    figures["private_dirty_kb"] = memory.get("Private_Dirty")
    figures["vmhwm_kb"] = run.proc.status_kb("VmHWM")
    figures["gl_stack_loaded"] = gl_stack_loaded(run.proc.pid)
    figures["heartbeats"] = run.heartbeats_between(start, end)
    return figures


def strace_calls(path):
    """The calls of strace -c's total line, or None."""
    try:
        with open(path) as f:
            for line in f:
                fields = line.split()
                if fields and fields[-1] == "total" and len(fields) >= 4:
                    return int(fields[3])
    except (OSError, ValueError):
        pass
    return None


def measure_syscalls(args, run, ticks):
    """System calls per tick, every thread and child: strace -c -f attached
    over whole tick intervals, a pass of its own after the CPU window, since
    tracing slows what it traces. Where strace is missing or may not attach
    (no ptrace here), the figure is left out with the reason."""
    if not shutil.which("strace"):
        return {"syscalls_not_measured": "no strace"}
    out = os.path.join(run.workdir, run.tag + ".strace")
    start = run.mid_tick_after(time.time() * 1000 + 500)
    sleep_until_wall_ms(start)
    tracer = subprocess.Popen(
        ["strace", "-c", "-f", "-q", "-o", out, "-p", str(run.proc.pid)],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE,
        text=True,
    )
    sleep_until_wall_ms(start + ticks * HEARTBEAT_MS)
    tracer.send_signal(signal.SIGINT)
    try:
        _, err = tracer.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        tracer.kill()
        _, err = tracer.communicate()
    calls = strace_calls(out)
    if calls is None:
        reason = (err or "").strip().splitlines()
        return {"syscalls_not_measured": reason[-1] if reason else "strace counted nothing"}
    return {"syscalls_per_tick": round(calls / ticks, 1), "syscall_ticks": ticks}


def measure_state_cpu(args, workdir):
    """The references, the service and the hidden tray program in every
    state side by side: CPU with children, wake-ups and memory over whole
    tick intervals, then system calls in a pass of their own."""
    ticks = max(1, int(args.idle_seconds * 1000 // HEARTBEAT_MS))
    phases = [lambda run: measure_state_figures(args, run, ticks)]
    if args.syscall_ticks > 0:
        phases.append(lambda run: measure_syscalls(args, run, args.syscall_ticks))
    load_before = load_average()
    results = run_states(
        args,
        workdir,
        REFERENCES + ("service", "tray"),
        phases,
        settle_ticks=args.settle_ticks,
    )
    # Everything here ran side by side under the same load: the ratios hold
    # where the absolute figures move with it.
    results["load"] = {"before": load_before, "after": load_average()}
    results["goals"] = state_goals(results)
    return results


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


# The goals of the per-state figures, as ratios to the limit (the C feeder)
# in the same state of the same run: absolute figures move with the machine.
TARGET_LIMIT_RATIO = {"service": 3.0, "tray": 4.0}
# No state of a program costs more than this times its own answering state.
TARGET_STATE_RATIO = 1.5
# Ping mode, its children counted, against the same program answering.
TARGET_PING_RATIO = 2.0
TARGET_PRIVATE_DIRTY_KB = {"service": 1536, "tray": 4096}
TARGET_TRAY_RSS_SPREAD = 0.10
JUDGED_STATES = ("answering", "silent", "gone", "withheld")


def ratio(a, b):
    if a is None or b is None or not b:
        return None
    return round(a / b, 2)


def state_goals(results):
    """Each program's figures as ratios to the limit of the same state, and
    the goals judged from them. A goal whose figures are missing is None
    (not measured), never met."""
    limit = results.get("limit", {})
    ratios = {}
    for program in REFERENCES[1:] + ("service", "tray"):
        for state in STATES:
            x = results.get(program, {}).get(state, {})
            base = limit.get(state, {})
            ratios.setdefault(program, {})[state] = {
                key: ratio(x.get(key), base.get(key))
                for key in (
                    "cpu_ms_per_min",
                    "wakeups_per_tick",
                    "syscalls_per_tick",
                    "private_dirty_kb",
                    "pss_kb",
                    "rss_kb",
                )
            }
    goals = []

    def goal(name, program, value, target, note=None):
        met = None if value is None else value <= target
        goals.append(
            {"goal": name, "program": program, "value": value, "target": target, "met": met, "note": note}
        )

    # The tray program's memory counts only in a real tray, after a balloon:
    # offscreen it never loads what a shown window or balloon does.
    tray = results.get("tray", {})
    tray_memory_note = None
    if results.get("tray_in_real_tray") is False:
        tray_memory_note = "no Xvfb and trayer: the tray program ran offscreen"
    else:
        missing = [s for s in STATES if tray.get(s, {}).get("balloon_seen") is False]
        if missing:
            tray_memory_note = "no balloon seen in: " + ", ".join(STATE_LABELS[s] for s in missing)

    for program in ("service", "tray"):
        mine = results.get(program, {})
        for state in JUDGED_STATES:
            goal(
                "CPU %s, to the limit" % STATE_LABELS[state],
                program,
                ratios[program][state]["cpu_ms_per_min"],
                TARGET_LIMIT_RATIO[program],
            )
        answering = mine.get("answering", {}).get("cpu_ms_per_min")
        for state in JUDGED_STATES[1:]:
            goal(
                "CPU %s, to its own answering" % STATE_LABELS[state],
                program,
                ratio(mine.get(state, {}).get("cpu_ms_per_min"), answering),
                TARGET_STATE_RATIO,
            )
        goal(
            "CPU ping 127.0.0.1 with children, to its own answering",
            program,
            ratio(mine.get("ping", {}).get("cpu_ms_per_min"), answering),
            TARGET_PING_RATIO,
        )
        dirty = [mine.get(state, {}).get("private_dirty_kb") for state in STATES]
        offscreen = program == "tray" and results.get("tray_in_real_tray") is False
        goal(
            "Private dirty, highest of the states (MiB)",
            program,
            None if None in dirty or offscreen else round(max(dirty) / 1024, 2),
            TARGET_PRIVATE_DIRTY_KB[program] / 1024,
            tray_memory_note if program == "tray" else None,
        )
    rss = [tray.get(state, {}).get("rss_kb") for state in STATES]
    base = rss[0]
    spread = (
        None
        if None in rss or not base or results.get("tray_in_real_tray") is False
        else round(max(abs(x - base) / base for x in rss), 3)
    )
    goal(
        "RSS, largest departure from its answering state",
        "tray",
        spread,
        TARGET_TRAY_RSS_SPREAD,
        tray_memory_note,
    )
    return {"ratios_to_limit": ratios, "goals": goals}


def format_columns(head, rows):
    widths = [max(len(str(row[i])) for row in rows + [head]) for i in range(len(head))]
    line = lambda row: "| " + " | ".join(str(v).ljust(w) for v, w in zip(row, widths)) + " |"
    out = [line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    return "\n".join(out + [line(row) for row in rows])


def state_table(cpu, cg):
    """The per-state figures, each with its ratio to the limit in the same
    state; the goals judged from them; the instructions per tick under
    callgrind."""
    parts = []
    if cpu:
        ratios = cpu["goals"]["ratios_to_limit"]
        rows = []
        for state in STATES:
            for program in REFERENCES + ("service", "tray"):
                x = cpu.get(program, {}).get(state)
                if x is None:
                    continue
                label = "%s, %s" % (PROGRAM_LABELS[program], STATE_LABELS[state])
                if "not_measured" in x:
                    rows.append((label, "not measured: " + x["not_measured"], "", "", "", "", "", ""))
                    continue
                r = ratios.get(program, {}).get(state, {})

                def cell(key, fmt, scale=1.0):
                    v = x.get(key)
                    if v is None:
                        return "not measured"
                    text = fmt % (v / scale)
                    return text + (" (%.1fx)" % r[key] if r.get(key) is not None else "")

                rows.append(
                    (
                        label,
                        cell("cpu_ms_per_min", "%.1f"),
                        cell("wakeups_per_tick", "%.1f"),
                        cell("syscalls_per_tick", "%.0f"),
                        cell("private_dirty_kb", "%.2f", 1024),
                        cell("pss_kb", "%.1f", 1024),
                        cell("rss_kb", "%.1f", 1024),
                        "%d" % x["heartbeats"],
                    )
                )
        ticks = next(
            (x["ticks"] for p in cpu.values() if isinstance(p, dict) for x in p.values()
             if isinstance(x, dict) and "ticks" in x),
            0,
        )
        parts.append(
            format_columns(
                (
                    "Program, state (%d ticks; x: to the limit, same state)" % ticks,
                    "CPU ms/min",
                    "wake-ups/tick",
                    "syscalls/tick",
                    "private dirty MiB",
                    "PSS MiB",
                    "RSS MiB",
                    # Each tick's at the board while it answers or is silent,
                    # none while gone or withheld: a figure beside another
                    # count says the run did not do what its row says.
                    "~U at board",
                ),
                rows,
            )
        )
        goal_rows = [
            (
                "%s: %s" % (PROGRAM_LABELS[g["program"]], g["goal"]),
                "not measured" if g["value"] is None else "%s" % g["value"],
                "<= %s" % g["target"],
                ("not measured" if g["met"] is None else yes(g["met"]))
                + (" (%s)" % g["note"] if g.get("note") else ""),
            )
            for g in cpu["goals"]["goals"]
        ]
        parts.append(format_columns(("Goal", "Measured", "Target", "Met"), goal_rows))
        if "load" in cpu:
            parts.append(
                "Load average over the per-state runs (1/5/15 min): %s before, %s after"
                % tuple("/".join("%.2f" % x for x in cpu["load"][k]) for k in ("before", "after"))
            )
    if cg:
        rows = []
        for program in ("service", "tray"):
            base_cg = cg[program]["answering"]["instructions_per_tick"]
            for state in STATES:
                x = cg[program][state]
                rows.append(
                    (
                        "Instructions per tick, %s, %s (%d ticks)"
                        % (PROGRAM_LABELS[program], STATE_LABELS[state], x["ticks"]),
                        "{:,}".format(x["instructions_per_tick"]),
                        "" if state == "answering" else "<= answering",
                        ""
                        if state == "answering"
                        else yes(x["instructions_per_tick"] <= base_cg * IDLE_MARGIN),
                    )
                )
        parts.append(format_table(rows))
    return "\n\n".join(parts)


def markdown_tables(cpu):
    """The per-state figures and the goals as docs/performance.md shows them:
    the service and the tray program in bold beside the references."""
    labels = dict(PROGRAM_LABELS, qtloop="bare Qt loop, `QSerialPort`", qtfloor="bare Qt, the programs' shape (floor)")
    lines = [
        "| Program, state | CPU ms/min | wake-ups per tick | syscalls per tick "
        "| private dirty MiB | PSS MiB | RSS MiB |",
        "|---|---|---|---|---|---|---|",
    ]
    for state in STATES:
        base = cpu.get("limit", {}).get(state, {})
        for program in REFERENCES + ("service", "tray"):
            x = cpu.get(program, {}).get(state)
            if x is None:
                continue
            label = "%s, %s" % (labels[program], STATE_LABELS[state])
            if program in ("service", "tray"):
                label = "**%s**" % label
            if "not_measured" in x:
                lines.append("| %s | not measured: %s | | | | | |" % (label, x["not_measured"]))
                continue

            def cell(key, fmt, scale=1.0):
                v = x.get(key)
                if v is None:
                    return "not measured"
                text = fmt % (v / scale)
                if program != "limit" and base.get(key):
                    text += " (%.1f×)" % (v / base[key])
                return text

            lines.append(
                "| %s | %s | %s | %s | %s | %.1f | %.1f |"
                % (
                    label,
                    cell("cpu_ms_per_min", "%.1f"),
                    cell("wakeups_per_tick", "%.1f"),
                    cell("syscalls_per_tick", "%.0f"),
                    cell("private_dirty_kb", "%.2f", 1024),
                    (x.get("pss_kb") or 0) / 1024,
                    (x.get("rss_kb") or 0) / 1024,
                )
            )
    lines += ["", "| Goal | Measured | Target | Met |", "|---|---|---|---|"]
    for g in cpu["goals"]["goals"]:
        lines.append(
            "| %s: %s | %s | ≤ %s | %s |"
            % (
                labels[g["program"]],
                g["goal"],
                "not measured" if g["value"] is None else g["value"],
                g["target"],
                ("not measured" if g["met"] is None else ("yes" if g["met"] else "**no**"))
                + (" (%s)" % g["note"] if g.get("note") else ""),
            )
        )
    return "\n".join(lines)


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
        help="only the per-state figures: the references, the service and the tray "
        "program hidden in the tray, side by side in every state, then instructions "
        "per tick under callgrind",
    )
    parser.add_argument(
        "--callgrind-ticks", type=int, default=10, help="ticks counted under callgrind, per run"
    )
    parser.add_argument(
        "--callgrind-top", type=int, default=25, help="functions listed per run in the breakdown"
    )
    parser.add_argument("--keep-callgrind", metavar="DIR", help="keep the callgrind dumps here")
    parser.add_argument(
        "--settle-ticks",
        type=int,
        default=8,
        help="ticks the per-state runs settle for before their figures are taken: the "
        "state sets in and the tray program's notification shows and goes",
    )
    parser.add_argument(
        "--syscall-ticks",
        type=int,
        default=5,
        help="ticks of the per-state pass under strace -c that counts system calls (0: none)",
    )
    parser.add_argument(
        "--quick",
        action="store_true",
        help="--states-only without callgrind, over 30 s a state: a few minutes",
    )
    parser.add_argument(
        "--programs-build",
        metavar="DIR",
        help="take tarvelle-monitor and tarvelle-monitord from this build folder (another "
        "tree's); the board and the references stay those of --build-dir",
    )
    parser.add_argument(
        "--no-callgrind", action="store_true", help="leave out the instruction counts"
    )
    parser.add_argument(
        "--print",
        metavar="JSON",
        help="print the per-state tables of an earlier run's JSON again, and measure nothing",
    )
    parser.add_argument(
        "--markdown",
        action="store_true",
        help="with --print: the tables as docs/performance.md shows them",
    )
    args = parser.parse_args()
    if args.print:
        with open(args.print) as f:
            earlier = json.load(f)
        earlier["states_cpu"]["goals"] = state_goals(earlier["states_cpu"])
        if args.markdown:
            print(markdown_tables(earlier["states_cpu"]))
        else:
            print(state_table(earlier["states_cpu"], earlier.get("callgrind")))
        return
    if args.quick:
        args.states_only = args.no_callgrind = True
        if "--idle-seconds" not in sys.argv:
            args.idle_seconds = 30

    build = os.path.abspath(args.build_dir)
    programs = os.path.abspath(args.programs_build or args.build_dir)
    args.monitor = os.path.join(programs, "src", "tarvelle-monitor")
    args.board = os.path.join(build, "tools", "virtual-board", "tarvelle-virtual-board")
    args.bare = os.path.join(build, "tools", "benchmark", "tarvelle-bench-bare-window")
    args.inprocess = os.path.join(build, "tools", "benchmark", "tarvelle-bench-inprocess")
    args.service = os.path.join(programs, "src", "service", "tarvelle-monitord")
    bench = os.path.join(build, "tools", "benchmark")
    args.limit = os.path.join(bench, "tarvelle-bench-limit")
    args.qtloop = os.path.join(bench, "tarvelle-bench-qt-loop")
    args.qtfloor = os.path.join(bench, "tarvelle-bench-qt-floor")
    out = args.out or os.path.join(build, "benchmark.json")
    needed = [args.monitor, args.board, args.service]
    if not (args.service_only or args.exports or args.checks):
        needed += [args.limit, args.qtloop, args.qtfloor]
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
            "programs": programs,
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
        finish(r, out, state_table(r["states_cpu"], r.get("callgrind")))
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

    finish(r, out, table(r) + "\n\n" + state_table(r["states_cpu"], r.get("callgrind")))
    write_breakdown(r, out)


def measure_states(args, workdir, r):
    log("every state, the references, the service and the tray program side by side: %.0f s" % args.idle_seconds)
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
