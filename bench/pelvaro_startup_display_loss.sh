#!/usr/bin/env bash
# The X display lost while the installed program starts: per start a private
# X server (Xvfb) of its own and fresh user folders (HOME, XDG_*), the
# program started on them, and the X server ended at a random moment 0 to
# --latest-ms after the program's exec, by SIGTERM (as at a logout) or
# SIGKILL (as at a crash), chosen at random. What the program does then is
# recorded: its exit status, the time from the server's end to the
# program's, whether its single-program socket was left behind, and what it
# printed.
#
#   bench/pelvaro_startup_display_loss.sh [--build DIR] [--starts N]
#                                         [--latest-ms MS] [--seed S]
#                                         [--keep DIR]
#
#   --build DIR      build folder holding the built program (default: build/release)
#   --starts N       how many starts (default: 200)
#   --latest-ms MS   the latest moment of the server's end after exec (default: 1600)
#   --seed S         seed of the moments and signals (default: 1)
#   --keep DIR       keep the folders, logs and the table of starts there
#                    (default: a scratch folder)
#
# A program that still runs 15 s after its server ended is killed and
# counted as hung. A program that ends by a signal leaves its core in its
# start's folder, and with gdb at hand its threads' stacks beside it
# (stack.txt; kept with --keep).
#
# Prints "name: value" lines: starts, kills_sigterm, kills_sigkill,
# ended_before_the_kill (the program ended while the server still ran),
# status_1, other_status (the count, then "status x count" pairs),
# by_signal (the count, then "signal x count" pairs), hung,
# exit_after_kill_ms_p50/_p90/_max, exits_over_500ms, exits_over_1000ms,
# socket_left, lock_left, one_line_naming_the_loss (runs that printed one
# line, which names the lost display: the running program's loss line, or
# the start-up check's "cannot be opened" when the server went before the
# program looked), xtest_alert (runs that blamed the XTEST extension),
# qt_platform_plugin_text, xlib_text (Xlib's or Qt's words about the broken
# connection), other_lines (runs with any other line), and the load average
# before and after. Nothing is judged: the figures are the result.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
starts=200
latest_ms=1600
seed=1
keep=""
usage="usage: $0 [--build DIR] [--starts N] [--latest-ms MS] [--seed S] [--keep DIR]"
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --starts) starts=$2; shift 2 ;;
    --latest-ms) latest_ms=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
tools="Xvfb python3"
. bench/scratchInstall.sh

python3 - "$out" "$program" "$starts" "$latest_ms" "$seed" <<'EOF'
import os, random, re, resource, select, shutil, signal, subprocess, sys, time

out, program = sys.argv[1], sys.argv[2]
starts, latest_ms, seed = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
hung_after_s = 15.0
rng = random.Random(seed)
# The display numbers come from elsewhere, so that the seed alone gives the
# moments and signals.
display_numbers = random.SystemRandom()

LOSS = re.compile(r"^\[Alert\] The X display \S* went away: Pelvaro ends$")
ABSENT = re.compile(r'^pelvaro: the X display "[^"]*" cannot be opened$')
XTEST = re.compile(r"XTEST")
QT_PLUGIN = re.compile(r"Qt platform plugin|Reinstalling|could not connect to display")
XLIB = re.compile(r"XIO:|X connection to .* broken|The X11 connection broke|X Error")


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def start_server(folder):
    """A private Xvfb: (process, display name), or (None, None).

    Its number is drawn from high up, not the lowest free one: once the
    server is killed, a program that connects only then must find no server
    at the name, while other Xvfb servers on the machine (xvfb-run's, the
    tests') take the lowest free numbers. A number in use makes Xvfb fail:
    another is drawn."""
    for _ in range(20):
        number = display_numbers.randrange(1024, 32768)
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "xvfb.log"), "w"))
        os.close(write_end)
        written = b""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not written.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 1)
            if ready:
                byte = os.read(read_end, 1)
                if not byte:
                    break
                written += byte
        os.close(read_end)
        if written.strip() == str(number).encode():
            return server, ":%d" % number
        server.kill()
        server.wait()
    return None, None


def wait_exit(process, seconds):
    """Waits for `process` to end; its end's monotonic time, or None."""
    fd = os.pidfd_open(process.pid)
    try:
        ready, _, _ = select.select([fd], [], [], seconds)
        if not ready:
            return None
        ended = time.monotonic()
        process.wait()
        return ended
    finally:
        os.close(fd)


def allow_cores():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def stack_of(folder):
    """The crashed thread's stack; every thread's goes to stack.txt."""
    cores = [f for f in os.listdir(folder) if f == "core" or f.startswith("core.")]
    if not cores or shutil.which("gdb") is None:
        return ""
    core = os.path.join(folder, cores[0])

    def gdb(command):
        return subprocess.run(["gdb", "-batch", "-ex", command, program, core], capture_output=True,
                              text=True).stdout

    with open(os.path.join(folder, "stack.txt"), "w") as f:
        f.write(gdb("thread apply all bt"))
    crashed = gdb("bt")
    os.remove(core)
    return crashed


def percentile(values, share):
    if not values:
        return 0.0
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


print("load_before: " + load())
rows = []
table = open(os.path.join(out, "starts.tsv"), "w")
table.write("start\tdelay_ms\tsignal\tstatus\tkill_to_exit_ms\tsocket_left\tlines\n")
for start in range(1, starts + 1):
    folder = os.path.join(out, "start-%03d" % start)
    home = {name: os.path.join(folder, name) for name in ("runtime", "data", "config", "cache")}
    for path in home.values():
        os.makedirs(path, exist_ok=True)
    os.chmod(home["runtime"], 0o700)
    server, display = start_server(folder)
    if server is None:
        print("Xvfb did not start", file=sys.stderr)
        sys.exit(1)
    environment = dict(os.environ, DISPLAY=display, HOME=folder, XDG_RUNTIME_DIR=home["runtime"],
                       XDG_DATA_HOME=home["data"], XDG_CONFIG_HOME=home["config"],
                       XDG_CACHE_HOME=home["cache"], QT_QPA_PLATFORM="xcb")
    environment.pop("WAYLAND_DISPLAY", None)
    delay_s = rng.uniform(0, latest_ms / 1000.0)
    signal_number = rng.choice([signal.SIGTERM, signal.SIGKILL])
    log_path = os.path.join(folder, "pelvaro.log")
    with open(log_path, "w") as log:
        # Popen returns once the program's exec has succeeded.
        pelvaro = subprocess.Popen([program], env=environment, cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, preexec_fn=allow_cores)
    executed = time.monotonic()
    time.sleep(max(0.0, executed + delay_s - time.monotonic()))
    ended_before = pelvaro.poll() is not None
    server.send_signal(signal_number)
    killed = time.monotonic()
    ended = wait_exit(pelvaro, hung_after_s) if not ended_before else killed
    hung = ended is None
    if hung:
        pelvaro.kill()
        pelvaro.wait()
        ended = time.monotonic()
    server.wait()
    status = pelvaro.returncode
    with open(log_path, errors="replace") as log:
        lines = [line.rstrip("\n") for line in log if line.strip()]
    socket_left = os.path.exists(os.path.join(home["runtime"], "pelvaro.socket"))
    lock_left = os.path.exists(os.path.join(home["runtime"], "pelvaro.socket.lock"))
    stack = stack_of(folder) if status is not None and status < 0 else ""
    row = {
        "delay_ms": delay_s * 1000, "signal": signal_number, "status": status, "hung": hung,
        "ended_before": ended_before, "exit_ms": (ended - killed) * 1000, "socket_left": socket_left,
        "lock_left": lock_left, "lines": lines, "stack": stack,
    }
    rows.append(row)
    table.write("%d\t%.0f\t%s\t%s\t%.0f\t%d\t%s\n" % (
        start, row["delay_ms"], signal.Signals(signal_number).name, "hung" if hung else status, row["exit_ms"],
        socket_left, " | ".join(lines)[:2000]))
    table.flush()
    if stack:
        frames = [l for l in stack.splitlines() if l.startswith("#")][:12]
        print("start %d ended by signal %d; the crashed thread's stack:\n  %s" % (
            start, -status, "\n  ".join(frames)), file=sys.stderr)
table.close()


def pairs(counts):
    return " ".join("%s x %d" % (k, v) for k, v in sorted(counts.items()))


timed = [r for r in rows if not r["ended_before"] and not r["hung"]]
exits = [r["exit_ms"] for r in timed]
statuses = {}
signals = {}
for r in rows:
    if r["hung"]:
        continue
    if r["status"] < 0:
        signals[signal.Signals(-r["status"]).name] = signals.get(signal.Signals(-r["status"]).name, 0) + 1
    elif r["status"] != 1:
        statuses[r["status"]] = statuses.get(r["status"], 0) + 1


def runs_with(pattern):
    return sum(1 for r in rows if any(pattern.search(line) for line in r["lines"]))


def names_the_loss(lines):
    return len(lines) == 1 and (LOSS.match(lines[0]) or ABSENT.match(lines[0]))


def other(line):
    return not (LOSS.match(line) or ABSENT.match(line) or XTEST.search(line) or QT_PLUGIN.search(line)
                or XLIB.search(line))


print("starts: %d" % len(rows))
print("kills_sigterm: %d" % sum(1 for r in rows if r["signal"] == signal.SIGTERM))
print("kills_sigkill: %d" % sum(1 for r in rows if r["signal"] == signal.SIGKILL))
print("ended_before_the_kill: %d" % sum(1 for r in rows if r["ended_before"]))
print("status_1: %d" % sum(1 for r in rows if not r["hung"] and r["status"] == 1))
print("other_status: %d %s" % (sum(statuses.values()), pairs(statuses)))
print("by_signal: %d %s" % (sum(signals.values()), pairs(signals)))
print("hung: %d" % sum(1 for r in rows if r["hung"]))
print("exit_after_kill_ms_p50: %.0f" % percentile(exits, 0.5))
print("exit_after_kill_ms_p90: %.0f" % percentile(exits, 0.9))
print("exit_after_kill_ms_max: %.0f" % (max(exits) if exits else 0))
print("exits_over_500ms: %d" % sum(1 for e in exits if e > 500))
print("exits_over_1000ms: %d" % sum(1 for e in exits if e > 1000))
print("socket_left: %d" % sum(1 for r in rows if r["socket_left"]))
print("lock_left: %d" % sum(1 for r in rows if r["lock_left"]))
print("one_line_naming_the_loss: %d" % sum(1 for r in rows if names_the_loss(r["lines"])))
print("xtest_alert: %d" % runs_with(XTEST))
print("qt_platform_plugin_text: %d" % runs_with(QT_PLUGIN))
print("xlib_text: %d" % runs_with(XLIB))
print("other_lines: %d" % sum(1 for r in rows if any(other(line) for line in r["lines"])))
print("load_after: " + load())
EOF
