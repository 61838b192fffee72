"""The journeys' fixture: one run of the program's test build in a real window, driven through
WebKitWebDriver, with the maker's subscription server on the loopback, listeners standing for the
servers and the fake cores beside the program. It expects to run inside in_namespace and
with_display, which give it a loopback, a hosts file and a display of its own.

Everything a journey starts is stopped when it ends, whatever the outcome; then the journey checks
that nothing it started still runs and that the program's log holds none of its secrets.
"""
import base64
import http.server
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.options import ArgOptions
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_desktop import (WAIT_LIMIT, alive, map_state, request_close, wait_for,  # noqa: E402
                         x11_windows)

TITLE = "Nimbra VPN"
SETTINGS_TITLE = "Nimbra VPN - Settings"
ACCOUNT_BASE = "https://my.nimbra.example.net/account/"
INTERNET_SETTINGS = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"
CORES = ("xray", "mihomo", "singbox")
# What runs beside a journey for its whole life: the display, the tray host, the session bus and
# the accessibility bus that the bus starts on the toolkit's first request (names as /proc/*/comm
# gives them, at most 15 characters).
SESSION_PROCESSES = {"Xvfb", "trayer", "dbus-daemon", "dbus-run-sessio", "at-spi-bus-laun",
                     "at-spi2-registr"}


class paths:
    """Where the build put what the journeys run, from the command line."""
    program = ""       # the test build
    fake_core = ""
    certificate = ""   # the subscription server's certificate and key, signed by the
    key = ""           # authority that the test build trusts
    artefacts = ""
    run = ""           # the build's journeys folder: it tells this run's processes from another's


class subscription_server:
    """The maker's account server on https://my.nimbra.example.net (port 443 of the loopback).

    `answers[path]` is (status, body, clash_body): the Clash body is what a request with the
    User-Agent "Clash" gets, the other body what every other request gets."""

    def __init__(self):
        self.answers = {}
        self.requests = []
        server = self

        class handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                agent = self.headers.get("User-Agent", "")
                server.requests.append((self.path, agent))
                status, body, clash = server.answers.get(self.path, (404, b"no such account", None))
                if agent == "Clash" and clash is not None:
                    body = clash
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.http = http.server.ThreadingHTTPServer(("127.0.0.1", 443), handler)
        self.http.daemon_threads = True
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(paths.certificate, paths.key)
        self.http.socket = context.wrap_socket(self.http.socket, server_side=True)
        self.thread = threading.Thread(target=self.http.serve_forever, daemon=True)
        self.thread.start()

    def account(self, account_id, body, clash=None, status=200):
        self.answers["/account/" + account_id] = (status, body, clash)

    def stop(self):
        self.http.shutdown()
        self.http.server_close()


class server_listeners:
    """TCP listeners on 127.0.0.1 that stand for the subscription's servers: they accept and close."""

    def __init__(self, count):
        self.sockets = []
        for _ in range(count):
            listener = socket.socket()
            listener.bind(("127.0.0.1", 0))
            listener.listen(64)
            self.sockets.append(listener)
            threading.Thread(target=self._accept, args=(listener,), daemon=True).start()
        self.ports = [listener.getsockname()[1] for listener in self.sockets]

    @staticmethod
    def _accept(listener):
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        for listener in self.sockets:
            # A close alone leaves a socket listening while a thread waits in accept().
            listener.shutdown(socket.SHUT_RDWR)
            listener.close()


def base64_text(lines):
    return base64.b64encode("\n".join(lines).encode()).decode()


class nimbra_options(ArgOptions):
    """The session's capabilities: the program to start, prompts left for the journey to handle."""

    def __init__(self, binary):
        super().__init__()
        self.binary = binary

    def to_capabilities(self):
        return {"webkitgtk:browserOptions": {"binary": self.binary, "args": []},
                "unhandledPromptBehavior": "ignore"}


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class journey:
    """One journey: a data folder, a folder holding the program and the cores it may find, the
    WebDriver service, and the program's runs. Use it as a context manager."""

    def __init__(self, name, cores=CORES, secrets=()):
        self.name = name
        self.secrets = list(secrets)
        self.root = tempfile.mkdtemp(prefix=f"journey-{name}-")
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        shutil.copy2(paths.program, os.path.join(self.bin, "nimbra"))
        for core in cores:
            shutil.copy2(paths.fake_core, os.path.join(self.bin, core))
        self.exit_file = os.path.join(self.root, "exit-code")
        self.launcher = os.path.join(self.root, "launch")
        with open(self.launcher, "w", encoding="utf-8") as file:
            file.write('#!/bin/sh\n"$NIMBRA_JOURNEY_PROGRAM" "$@" >>"$NIMBRA_JOURNEY_OUTPUT" 2>&1\n'
                       'echo $? > "$NIMBRA_JOURNEY_EXIT"\n')
        os.chmod(self.launcher, 0o755)
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.root, "data"),
                        XDG_STATE_HOME=os.path.join(self.root, "state"),
                        NIMBRA_FAKE_CORE_LOG=os.path.join(self.root, "cores.jsonl"),
                        NIMBRA_JOURNEY_PROGRAM=os.path.join(self.bin, "nimbra"),
                        NIMBRA_JOURNEY_EXIT=self.exit_file,
                        NIMBRA_JOURNEY_OUTPUT=os.path.join(self.root, "output"),
                        NIMBRA_JOURNEY_RUN=paths.run, NO_AT_BRIDGE="1")
        self.artefacts = os.path.join(paths.artefacts, name)
        shutil.rmtree(self.artefacts, ignore_errors=True)
        os.makedirs(self.artefacts)
        self.shots = 0
        self.port = free_port()
        self.service = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self._service_ready, what="WebKitWebDriver")
        self.driver = None
        self.known = set()

    def __enter__(self):
        return self

    def __exit__(self, *failure):
        self.close()

    def _service_ready(self):
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/status", timeout=1):
                return True
        except OSError:
            return False

    # The program's runs.

    def start(self):
        """Starts the program under a new WebDriver session and waits for its first page."""
        if os.path.exists(self.exit_file):
            os.remove(self.exit_file)
        # WebKitWebDriver waits for a program that ended before its session began until the
        # caller gives up; the journey gives up as soon as the program's exit code is there.
        ended = self.ended_before(self._new_session)
        if ended is not None:
            raise AssertionError(f"the program ended with {ended} before its WebDriver session "
                                 f"began; its output:\n{self.output()}")
        self.wait(lambda d: d.execute_script("return document.readyState") == "complete")
        # The windows the program has made so far; a message box is a window made later.
        self.known = {w["id"] for w in x11_windows()}
        return self.driver

    def _new_session(self):
        self.driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{self.port}",
                                       options=nimbra_options(self.launcher))

    def ended_before(self, step):
        """Runs `step` while watching for the program's end; when the program ends first, stops
        the WebDriver service (which ends the step) and returns the program's exit code."""
        finished = threading.Event()
        failure = []

        def run():
            try:
                step()
            except Exception as error:  # noqa: BLE001 (handed to the caller's thread)
                failure.append(error)
            finally:
                finished.set()

        threading.Thread(target=run, daemon=True).start()
        while not finished.wait(0.1):
            code = self._exit_code_now()
            if code is not None:
                self.service.kill()
                finished.wait(10)
                return code
        if failure:
            raise failure[0]
        return None

    def _exit_code_now(self):
        try:
            with open(self.exit_file, encoding="ascii") as file:
                text = file.read().strip()
        except FileNotFoundError:
            return None
        return int(text) if text else None

    def program_pid(self):
        program = os.path.join(self.bin, "nimbra")
        for entry in os.listdir("/proc"):
            if entry.isdigit() and alive(int(entry)):
                try:
                    if os.readlink(f"/proc/{entry}/exe") == program:
                        return int(entry)
                except OSError:
                    continue
        return None

    def end(self, number=signal.SIGTERM):
        """Ends the running program with a signal; returns its exit code."""
        pid = self.program_pid()
        assert pid is not None, "the program does not run"
        os.kill(pid, number)
        return self.exit_code()

    def exit_code(self):
        wait_for(lambda: os.path.exists(self.exit_file) and open(self.exit_file).read().strip(),
                 what="the program to end")
        try:
            self.driver.quit()  # the service keeps an ended program's session until it is deleted
        except WebDriverException:
            pass
        self.driver = None
        with open(self.exit_file, encoding="ascii") as file:
            return int(file.read())

    # The page.

    def wait(self, condition, what=None):
        return WebDriverWait(self.driver, WAIT_LIMIT).until(condition, what or "")

    def find(self, selector):
        return self.wait(lambda d: d.find_element(By.CSS_SELECTOR, selector),
                         f"the element {selector}")

    def text_of(self, selector):
        return self.find(selector).text

    def wait_text(self, selector, wanted):
        """Waits until the element's text holds `wanted`; returns the text."""
        def holds(d):
            elements = d.find_elements(By.CSS_SELECTOR, selector)
            return elements and wanted in elements[0].text and elements[0].text
        return self.wait(holds, f"{wanted!r} in {selector}")

    def button(self, text):
        return self.wait(lambda d: next((b for b in d.find_elements(By.TAG_NAME, "button")
                                         if b.text == text), None), f"the button {text!r}")

    def dialog(self, step, title=TITLE):
        """Waits for the message box that the shell shows for a page's alert, keeps its picture and
        closes it as a user does."""
        def shown():
            return next((w for w in x11_windows() if w["name"] == title and w["id"] not in self.known
                         and map_state(w["id"]) and is_dialog(w["id"])), None)
        box = wait_for(shown, what=f"a message box over {title!r}")
        self.known.add(box["id"])
        self.shots += 1
        picture = os.path.join(self.artefacts, f"{self.shots:02d}-{step}.png")
        subprocess.run(["import", "-window", box["id"], picture], check=True, timeout=WAIT_LIMIT)
        close_window(box["id"], "the message box")

    def window_handle(self, path):
        """Switches the session to the window whose page is at `path`; returns its handle."""
        def find(d):
            for handle in d.window_handles:
                d.switch_to.window(handle)
                if d.current_url.rstrip("/").endswith(path):
                    return handle
            return None
        return self.wait(find, f"the window of {path!r}")

    def shown_window(self, title):
        """Waits until a window with this title is shown on the display; returns it."""
        return wait_for(lambda: next((w for w in x11_windows()
                                      if w["name"] == title and map_state(w["id"])), None),
                        what=f"the window {title!r} to show")

    def shot(self, step):
        """Keeps a picture of the window the session looks at, numbered in the journey's order."""
        self.shots += 1
        self.driver.save_screenshot(os.path.join(self.artefacts, f"{self.shots:02d}-{step}.png"))

    # What the program left behind.

    def data_dir(self):
        return os.path.join(self.root, "data", "com.nimbra.dev")

    def settings(self):
        with open(os.path.join(self.data_dir(), "config.json"), encoding="utf-8") as file:
            return json.load(file)

    def proxy(self):
        """The system proxy in the registry stand-in: {"ProxyEnable": 1, "ProxyServer": "..."}; the
        stand-in keeps a value's bytes as Windows does (DWORD little-endian, text UTF-16LE)."""
        state = os.path.join(self.root, "state", "com.nimbra.dev", "registry.json")
        if not os.path.exists(state):
            return {}
        with open(state, encoding="utf-8") as file:
            values = json.load(file).get(INTERNET_SETTINGS, {})
        decoded = {}
        for name, value in values.items():
            data = bytes.fromhex(value["data"])
            decoded[name] = (int.from_bytes(data, "little") if value["type"] == "REG_DWORD"
                             else data.decode("utf-16-le").rstrip("\0"))
        return decoded

    def wait_for_proxy(self, enabled, server=None):
        def matches():
            proxy = self.proxy()
            return (proxy.get("ProxyEnable") == int(enabled)
                    and (server is None or proxy.get("ProxyServer") == server))
        wait_for(matches, what=f"the proxy to be {'set' if enabled else 'disabled'}")

    def cores(self):
        """The fake cores' runs, in the order they started."""
        record = self.env["NIMBRA_FAKE_CORE_LOG"]
        if not os.path.exists(record):
            return []
        with open(record, encoding="utf-8") as file:
            return [json.loads(line) for line in file if line.strip()]

    def log_lines(self):
        lines = []
        for name in sorted(os.listdir(self.data_dir())):
            if name.endswith(".log"):
                with open(os.path.join(self.data_dir(), name), encoding="utf-8") as file:
                    lines.extend(line.rstrip("\n") for line in file)
        return lines

    # The end.

    def close(self):
        try:
            try:
                if self.program_pid() is not None:
                    self.end()
            finally:
                self._stop_everything()
            self._keep_logs()
            self._check_nothing_runs()
            self._check_log_keeps_secrets()
        finally:
            shutil.rmtree(self.root, ignore_errors=True)

    def stop_cores(self):
        """Stops the cores that outlive the program by design (mihomo)."""
        for run in self.cores():
            if alive(run["pid"]):
                os.kill(run["pid"], signal.SIGKILL)
        wait_for(lambda: not any(alive(run["pid"]) for run in self.cores()),
                 what="the cores to end")

    def _stop_everything(self):
        if self.program_pid() is not None:
            os.kill(self.program_pid(), signal.SIGKILL)
        self.stop_cores()
        self.service.terminate()
        try:
            self.service.wait(10)
        except subprocess.TimeoutExpired:
            self.service.kill()
            self.service.wait()

    def output(self):
        """What the program wrote on its standard output and error, over all its runs."""
        try:
            with open(self.env["NIMBRA_JOURNEY_OUTPUT"], encoding="utf-8", errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def _keep_logs(self):
        with open(os.path.join(self.artefacts, "program-output.txt"), "w", encoding="utf-8") as file:
            file.write(self.output())
        if os.path.isdir(self.data_dir()):
            with open(os.path.join(self.artefacts, "program.log"), "w", encoding="utf-8") as file:
                file.write("\n".join(self.log_lines()) + "\n")

    def _check_nothing_runs(self):
        def left():
            return [process for process in namespace_processes()
                    if process[1] not in SESSION_PROCESSES]
        try:
            wait_for(lambda: not left(), what="every process of the journey to end")
        except AssertionError as failure:
            remaining = left()
            for pid, _ in remaining:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            raise AssertionError(f"left running: {remaining}") from failure

    def _check_log_keeps_secrets(self):
        if not os.path.isdir(self.data_dir()):
            return
        text = "\n".join(self.log_lines())
        leaked = [secret for secret in self.secrets if secret and secret in text]
        assert not leaked, f"the log holds {leaked}"


def close_window(wid, what):
    """Asks the window to close as a window manager's close button does, again every half second
    while it is still shown (a busy machine may handle the first request late)."""
    def closed():
        if not map_state(wid):
            return True
        request_close(wid)
        time.sleep(0.5)
        return not map_state(wid)
    wait_for(closed, what=f"{what} to close")


def is_dialog(wid):
    properties = subprocess.run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"], capture_output=True,
                                text=True, check=False).stdout
    return "_NET_WM_WINDOW_TYPE_DIALOG" in properties


def namespace_processes():
    """The processes of this namespace that are neither this one, nor one of its ancestors, nor a
    service of the session bus, as (pid, name)."""
    table = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit() and alive(int(entry)):
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8") as file:
                    head, rest = file.read().rsplit(")", 1)
                table[int(entry)] = (head.split("(", 1)[1], int(rest.split()[1]))
            except OSError:
                continue

    def ancestors(pid):
        while pid in table:
            pid = table[pid][1]
            yield pid

    mine = {os.getpid(), *ancestors(os.getpid())}
    return [(pid, name) for pid, (name, _) in table.items()
            if pid not in mine and not any(table.get(a, ("",))[0] == "dbus-daemon"
                                           for a in ancestors(pid))]


