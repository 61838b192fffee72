#!/usr/bin/env python3
"""Start-up time and idle memory of the program beside a minimal window of our own.

Each round starts every contender once, in a random order, on a fresh data folder: the program
(its own configured shell with the embedded page, built as shell_start_bench), the minimal window
with WebKit's defaults (minimal_window_bench, an empty page in the same web view) and the minimal
window with the program's web-view settings (like for like). Each run measures the time from start
to the main page's first load, the CPU time all its processes spent until then, and, after IDLE
seconds, the PSS and thread count of the UI process, the web process and the network process.
Running the contenders alternately keeps the machine's load from counting against one side only;
the ratios are taken within each round and their median is printed.

--program NAME=PATH adds another build of the program (say, one from before a change) to the
rounds, measured and compared like the first. Without DISPLAY, the script runs itself again
through backend/tests/support/with_display, on a virtual display of its own.

usage: shell_start_and_memory.py BUILD_FOLDER [--rounds N] [--idle SECONDS] [--program NAME=PATH]...
"""
import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PROCESS_KINDS = (("UI", None), ("web", "WebKitWebProces"), ("network", "WebKitNetworkPr"))
MINIMAL = "minimal"
MINIMAL_LIKE = "minimal like"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
NAME = os.path.basename(__file__)
WITH_DISPLAY = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                            "backend", "tests", "support", "with_display")


def descendants(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as file:
                for child in map(int, file.read().split()):
                    found += [child] + descendants(child)
    except OSError:
        pass
    return found


def read(path):
    with open(path, encoding="ascii", errors="replace") as file:
        return file.read()


def cpu_ms(pid):
    """CPU time (user and system) of the process and everything below it."""
    total = 0
    for member in [pid] + descendants(pid):
        try:
            fields = read(f"/proc/{member}/stat").rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except (OSError, IndexError):
            pass
    return total * 1000 / CLOCK_TICKS


def kind_of(pid, root):
    if pid == root:
        return "UI"
    try:
        name = read(f"/proc/{pid}/comm").strip()
    except OSError:
        return None
    return next((kind for kind, comm in PROCESS_KINDS if comm == name), "other")


def memory(pid):
    """PSS (KiB) and threads per process kind, with the total PSS of all processes."""
    usage = {kind: {"pss": 0, "threads": 0} for kind, _ in PROCESS_KINDS}
    usage["other"] = {"pss": 0, "threads": 0}
    for member in [pid] + descendants(pid):
        kind = kind_of(member, pid)
        try:
            pss = next(int(line.split()[1]) for line in read(f"/proc/{member}/smaps_rollup")
                       .splitlines() if line.startswith("Pss:"))
            threads = len(os.listdir(f"/proc/{member}/task"))
        except (OSError, StopIteration):
            continue
        usage[kind]["pss"] += pss
        usage[kind]["threads"] += threads
    usage["all"] = {"pss": sum(u["pss"] for u in usage.values()), "threads": 0}
    return usage


def measure(command, idle):
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"),
                   XDG_STATE_HOME=os.path.join(root, "state"), NO_AT_BRIDGE="1")
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, cwd=root, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        try:
            line = process.stdout.readline()
            loaded = time.monotonic() - started
            cpu = cpu_ms(process.pid)
            if line.strip() != "loaded":
                raise RuntimeError(f"{command[0]} did not report its first load")
            time.sleep(idle)
            return {"load_ms": loaded * 1000, "cpu_ms": cpu, "memory": memory(process.pid)}
        finally:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def median(values):
    return statistics.median(values)


def print_table(contenders, samples):
    width = max(16, *(len(name) + 2 for name in contenders))
    header = (f"{'':{width}}{'load ms':>9}{'CPU ms':>9}{'PSS MB':>9}"
              + "".join(f"{kind + ' MB/thr':>17}" for kind, _ in PROCESS_KINDS))
    print(header)
    for name in contenders:
        runs = samples[name]
        row = (f"{name:{width}}{median(r['load_ms'] for r in runs):>9.0f}"
               f"{median(r['cpu_ms'] for r in runs):>9.0f}"
               f"{median(r['memory']['all']['pss'] for r in runs) / 1024:>9.1f}")
        for kind, _ in PROCESS_KINDS:
            pss = median(r["memory"][kind]["pss"] for r in runs) / 1024
            threads = median(r["memory"][kind]["threads"] for r in runs)
            row += f"{pss:>11.1f} /{threads:>4.0f}"
        print(row)


def print_ratios(programs, samples):
    """Median over the rounds of each round's program/baseline ratio."""
    print("paired ratios (median of per-round ratios)")
    print(f"{'':28}{'load':>8}{'CPU':>8}{'PSS':>8}{'UI':>8}{'web':>8}{'net':>8}")
    for name in programs:
        for baseline in (MINIMAL, MINIMAL_LIKE):
            pairs = list(zip(samples[name], samples[baseline]))

            def ratio(pick):
                return median(pick(a) / pick(b) for a, b in pairs if pick(b) > 0)

            cells = [ratio(lambda r: r["load_ms"]), ratio(lambda r: r["cpu_ms"]),
                     ratio(lambda r: r["memory"]["all"]["pss"])]
            cells += [ratio(lambda r, k=kind: r["memory"][k]["pss"]) for kind, _ in PROCESS_KINDS]
            print(f"{name + ' / ' + baseline:28}" + "".join(f"{c:>8.3f}" for c in cells))


def run_on_a_display():
    """Without DISPLAY, replaces this process by the same run inside with_display."""
    if os.environ.get("DISPLAY"):
        return
    command = [WITH_DISPLAY, sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
    try:
        os.execv(WITH_DISPLAY, command)
    except OSError as error:
        sys.exit(f"{NAME}: no DISPLAY, and {WITH_DISPLAY} did not start: {error.strerror}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=12)
    parser.add_argument("--idle", type=float, default=5.0)
    parser.add_argument("--program", action="append", default=[], metavar="NAME=PATH")
    options = parser.parse_args()
    run_on_a_display()

    bench = os.path.join(os.path.abspath(options.build), "bench")
    minimal = os.path.join(bench, "minimal_window_bench")
    commands = {"program": [os.path.join(bench, "shell_start_bench")]}
    for extra in options.program:
        name, _, path = extra.partition("=")
        commands[name] = [os.path.abspath(path)]
    programs = list(commands)
    commands[MINIMAL] = [minimal]
    commands[MINIMAL_LIKE] = [minimal, "--like-program"]

    load_before = os.getloadavg()[0]
    samples = {name: [] for name in commands}
    for round_number in range(options.rounds):
        order = list(commands)
        random.shuffle(order)
        for name in order:
            try:
                samples[name].append(measure(commands[name], options.idle))
            except (OSError, RuntimeError) as error:
                print(f"{NAME}: {error}", file=sys.stderr)
                return 1
        print(f"round {round_number + 1}/{options.rounds}: " + ", ".join(
            f"{name} {samples[name][-1]['load_ms']:.0f} ms" for name in order), file=sys.stderr)

    print(f"median of {options.rounds} rounds in random order, memory after {options.idle:g} s idle; "
          f"load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after")
    print_table(commands, samples)
    print_ratios(programs, samples)
    return 0


if __name__ == "__main__":
    sys.exit(main())
