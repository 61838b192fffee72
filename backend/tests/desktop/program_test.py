"""Drives the program from outside, on the display that the wrapper gives it: the tray icon embedded
in a real tray host is clicked with xdotool, the process is asked to end by signals and by the loss
of its display, and a screenshot of the main window is kept.

usage: program_test.py PROGRAM_WITH_TEST_PAGE PROGRAM ARTEFACT_FOLDER
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_desktop import (WAIT_LIMIT, alive, click, descendants, map_state,  # noqa: E402
                         menu_choice, tray_icon, wait_for, x11_windows)

TITLE = "Nimbra VPN"


class running_program:
    """One run of a program on a fresh data folder."""

    def __init__(self, program, display=None):
        self.root = tempfile.TemporaryDirectory()
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.root.name, "data"),
                        XDG_STATE_HOME=os.path.join(self.root.name, "state"))
        if display:
            self.env["DISPLAY"] = display
        self.out = open(os.path.join(self.root.name, "stdout"), "w+", encoding="utf-8")
        self.err = open(os.path.join(self.root.name, "stderr"), "w+", encoding="utf-8")
        self.process = subprocess.Popen([program], env=self.env, cwd=self.root.name,
                                        stdout=self.out, stderr=self.err)
        self.helpers = []

    def data_dir(self):
        return os.path.join(self.root.name, "data", "com.nimbra.dev")

    def log(self):
        folder = self.data_dir()
        logs = [name for name in os.listdir(folder) if name.endswith(".log")]
        with open(os.path.join(folder, logs[0]), encoding="utf-8") as file:
            return [line.split(" ", 4)[-1].strip() for line in file if line.strip()]

    def main_window(self):
        return wait_for(lambda: next((w for w in x11_windows(self.env.get("DISPLAY"))
                                      if w["name"] == TITLE and w["width"] == 350), None),
                        what="the main window")

    def tray_icon(self):
        return tray_icon(TITLE)

    def remember_helpers(self):
        self.helpers = descendants(self.process.pid)

    def wait(self):
        code = self.process.wait(timeout=WAIT_LIMIT)
        self.out.seek(0)
        self.err.seek(0)
        return code, self.out.read(), self.err.read()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.out.close()
        self.err.close()
        self.root.cleanup()


QUIT_JOB_LINES = ["Reseting system proxy", "Stopping xray", "Disable TUN"]
INTERNET_SETTINGS = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"


def check_proxy_disabled(run):
    """The quit job has reset the proxy in the registry stand-in and told WinINet twice."""

    state = os.path.join(run.root.name, "state", "com.nimbra.dev")
    with open(os.path.join(state, "registry.json"), encoding="utf-8") as file:
        values = json.load(file)[INTERNET_SETTINGS]
    assert values["ProxyEnable"] == {"type": "REG_DWORD", "data": "00000000"}, values
    with open(os.path.join(state, "wininet.log"), encoding="ascii") as file:
        assert file.read().split() == ["39", "37"]


def check_helpers_gone(run):
    assert run.helpers, "the web view's processes were not seen"
    wait_for(lambda: not any(alive(pid) for pid in run.helpers),
             what="the web view processes to end")


def test_tray_toggles_the_window_and_quits(program, _real, _artefacts):
    run = running_program(program)
    try:
        main = run.main_window()
        tray = run.tray_icon()
        wait_for(lambda: map_state(main["id"]), what="the main window to be shown")
        run.remember_helpers()
        time.sleep(0.5)  # the start-up job has ended and the loop takes events
        click(tray, 1)
        wait_for(lambda: not map_state(main["id"]), what="a left click to hide the window")
        click(tray, 1)
        wait_for(lambda: map_state(main["id"]), what="a left click to show the window")
        menu_choice(tray, 1)
        wait_for(lambda: not map_state(main["id"]), what="Show/Hide to hide the window")
        menu_choice(tray, 1)
        wait_for(lambda: map_state(main["id"]), what="Show/Hide to show the window")
        menu_choice(tray, 2)
        code, out, err = run.wait()
        assert code == 0, f"exit code {code}: {err}"
        assert "Quit from RunEvent" not in out, out
        log = run.log()
        assert log.count("Left click on tray") == 2, log
        assert log.count("Hide from tray") == 2, log
        assert log[-4:] == ["Quit from tray"] + QUIT_JOB_LINES, log
        check_proxy_disabled(run)
        check_helpers_gone(run)
    finally:
        run.close()


def test_signals_run_the_quit_job(program, _real, _artefacts):
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        run = running_program(program)
        try:
            wait_for(lambda: map_state(run.main_window()["id"]), what="the main window")
            run.remember_helpers()
            run.process.send_signal(number)
            code, out, err = run.wait()
            assert code == 0, f"{number.name}: exit code {code}: {err}"
            assert out == "Quit from RunEvent\n", f"{number.name}: {out!r}"
            assert run.log()[-3:] == QUIT_JOB_LINES, run.log()
            check_proxy_disabled(run)
            check_helpers_gone(run)
        finally:
            run.close()


def test_the_end_of_the_session_runs_the_quit_job(program, _real, _artefacts):
    with tempfile.TemporaryFile() as number_file:
        # No reset: by default the server resets when its last client leaves, such as a look for
        # the main window while the program is still connecting, and the program loses its display.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(number_file.fileno()), "-noreset",
                                 "-screen", "0", "800x800x24", "-nolisten", "tcp"],
                                pass_fds=[number_file.fileno()], stderr=subprocess.DEVNULL)
        try:
            def number():
                number_file.seek(0)
                return number_file.read().decode().strip()
            display = ":" + wait_for(number, what="the second display")
            run = running_program(program, display)
            try:
                run.main_window()
                wait_for(lambda: os.path.isdir(run.data_dir())
                         and any(n.endswith(".log") for n in os.listdir(run.data_dir())),
                         what="the start-up job")
                time.sleep(0.5)  # the event loop runs
                xvfb.kill()
                xvfb.wait()
                code, out, err = run.wait()
                assert code == 0, f"exit code {code}: {err}"
                assert out == "Quit from RunEvent\n", repr(out)
            finally:
                run.close()
        finally:
            if xvfb.poll() is None:
                xvfb.kill()
                xvfb.wait()


def test_start_up_failures_end_with_their_cause(program, _real, _artefacts):
    with tempfile.TemporaryDirectory() as root:
        blocker = os.path.join(root, "file")
        open(blocker, "w", encoding="ascii").close()
        done = subprocess.run([program], env=dict(os.environ, XDG_DATA_HOME=blocker),
                              capture_output=True, text=True, timeout=WAIT_LIMIT, check=False)
        assert done.returncode != 0, done
        assert "ERROR: Could not create logger: " in done.stderr, done.stderr
        done = subprocess.run([program], env=dict(os.environ, DISPLAY=":4095",
                                                  XDG_DATA_HOME=root),
                              capture_output=True, text=True, timeout=WAIT_LIMIT, check=False)
        assert done.returncode != 0, done
        assert "Error building app: cannot open the display" in done.stderr, done.stderr


def test_screenshot_of_the_main_window(_program, real, artefacts):
    os.makedirs(artefacts, exist_ok=True)
    shot = os.path.join(artefacts, "main-window.png")
    run = running_program(real)
    try:
        main = run.main_window()
        wait_for(lambda: map_state(main["id"]), what="the main window")
        time.sleep(3)  # the page's first paint
        run.remember_helpers()
        subprocess.run(["import", "-window", main["id"], shot], check=True, timeout=WAIT_LIMIT)
        run.process.send_signal(signal.SIGTERM)
        code, _, err = run.wait()
        assert code == 0, err
        # The web view's processes still write to the data folder as they end.
        check_helpers_gone(run)
        assert os.path.getsize(shot) > 0
        print(f"screenshot of the main window: {shot}")
    finally:
        run.close()


def main() -> int:
    tests = [value for name, value in globals().items() if name.startswith("test_")]
    passed = failed = 0
    for test in tests:
        try:
            test(*(os.path.abspath(arg) for arg in sys.argv[1:4]))
            passed += 1
            print(f"PASS {test.__name__}", flush=True)
        except Exception as failure:  # noqa: BLE001 - every failure is reported the same way
            failed += 1
            print(f"FAIL {test.__name__}: {failure!r}", flush=True)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
