"""Run after every journey: no process that a journey of this build started is left on the machine
(each of them, from WebKitWebDriver to the program's web helpers and the fake cores, carries the
journey's environment, which names the build's journeys folder). Journeys of another build, which
may run at the same time, are not counted. A journey's own folder needs no check here: it lives in
the memory of its namespaces (in_namespace) and goes with them, even when ctest kills the journey.

usage: left_nothing.py JOURNEYS_FOLDER"""
import os
import sys

MARK = b"NIMBRA_JOURNEY_RUN="


def journey_processes(run):
    found = []
    wanted = MARK + os.fsencode(run)
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/environ", "rb") as file:
                environment = file.read()
            with open(f"/proc/{entry}/cmdline", "rb") as file:
                command = file.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        if wanted in environment.split(b"\0"):
            found.append((int(entry), command))
    return found


def main():
    left = journey_processes(os.path.abspath(sys.argv[1]))
    for pid, command in left:
        print(f"left running: {pid} {command}")
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
