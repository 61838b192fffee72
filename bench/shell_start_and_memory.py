#!/usr/bin/env python3
"""Start-up time and idle memory of the program beside a minimal window of our own.

For each of the two, started RUNS times on a fresh data folder: the time from start to the main
page's first load (the program's own configured shell with the embedded page, built as
shell_start_bench; the minimal window shows an empty page in the same web view), and, after IDLE
seconds, the memory of the process with the web view's processes (RSS and PSS, summed). Prints the
medians and their ratio. Without DISPLAY, run it through backend/tests/support/with_display.

usage: shell_start_and_memory.py BUILD_FOLDER [RUNS] [IDLE]
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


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


def memory_kib(pid):
    rss = pss = 0
    for member in [pid] + descendants(pid):
        try:
            with open(f"/proc/{member}/smaps_rollup", encoding="ascii") as file:
                for line in file:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def measure(program, idle):
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"),
                   XDG_STATE_HOME=os.path.join(root, "state"), NO_AT_BRIDGE="1")
        started = time.monotonic()
        process = subprocess.Popen([program], env=env, cwd=root, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        try:
            line = process.stdout.readline()
            loaded = time.monotonic() - started
            if line.strip() != "loaded":
                raise RuntimeError(f"{program} did not report its first load")
            time.sleep(idle)
            return loaded, memory_kib(process.pid)
        finally:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def summary(program, runs, idle):
    samples = [measure(program, idle) for _ in range(runs)]
    return (statistics.median(s[0] for s in samples),
            statistics.median(s[1][0] for s in samples),
            statistics.median(s[1][1] for s in samples))


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    idle = float(sys.argv[3]) if len(sys.argv) > 3 else 5.0
    program = summary(os.path.join(build, "bench", "shell_start_bench"), runs, idle)
    minimal = summary(os.path.join(build, "bench", "minimal_window_bench"), runs, idle)
    print(f"median of {runs} runs, memory after {idle:g} s idle "
          "(the process and the web view's processes)")
    print(f"{'':16}{'first load':>12}{'RSS':>12}{'PSS':>12}")
    for name, (loaded, rss, pss) in (("program", program), ("minimal window", minimal)):
        print(f"{name:16}{loaded * 1000:>9.0f} ms{rss / 1024:>9.1f} MB{pss / 1024:>9.1f} MB")
    print(f"{'ratio':16}{program[0] / minimal[0]:>12.2f}{program[1] / minimal[1]:>12.2f}"
          f"{program[2] / minimal[2]:>12.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
