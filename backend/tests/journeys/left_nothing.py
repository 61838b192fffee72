"""Run after every journey: no process that a journey started is left on the machine (each of them,
from WebKitWebDriver to the program's web helpers and the fake cores, carries the journey's
environment), and no journey left its folder behind."""
import glob
import os
import sys
import tempfile

MARK = b"NIMBRA_JOURNEY_PROGRAM="


def journey_processes():
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/environ", "rb") as file:
                environment = file.read()
            with open(f"/proc/{entry}/cmdline", "rb") as file:
                command = file.read().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        if any(variable.startswith(MARK) for variable in environment.split(b"\0")):
            found.append((int(entry), command))
    return found


def main():
    left = journey_processes()
    folders = glob.glob(os.path.join(tempfile.gettempdir(), "journey-*"))
    for pid, command in left:
        print(f"left running: {pid} {command}")
    for folder in folders:
        print(f"left behind: {folder}")
    return 1 if left or folders else 0


if __name__ == "__main__":
    sys.exit(main())
