"""Run after every journey: no process that a journey started is left on the machine (the
program's copies, the fake cores, WebKitWebDriver, the web view's helpers), and no journey left
its folder behind."""
import glob
import os
import sys
import tempfile

NAMES = {"WebKitWebDriver", "WebKitWebProcess", "WebKitNetworkProcess"}


def journey_processes():
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            exe = os.readlink(f"/proc/{entry}/exe")
        except OSError:
            continue
        if "/journey-" in exe or os.path.basename(exe) in NAMES:
            found.append((int(entry), exe))
    return found


def main():
    left = journey_processes()
    folders = glob.glob(os.path.join(tempfile.gettempdir(), "journey-*"))
    for pid, exe in left:
        print(f"left running: {pid} {exe}")
    for folder in folders:
        print(f"left behind: {folder}")
    return 1 if left or folders else 0


if __name__ == "__main__":
    sys.exit(main())
