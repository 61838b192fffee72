"""The journeys: the program's test build driven in its real window as a user drives it.

usage: journeys_test.py TEST_BUILD FAKE_CORE CERTIFICATE KEY ARTEFACT_FOLDER [JOURNEY...]
Each journey runs the program on a fresh data folder; the pictures of its steps and the program's
log are kept in ARTEFACT_FOLDER/<journey>/.
"""
import os
import signal
import socket
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import harness
from harness import (ACCOUNT_BASE, SETTINGS_TITLE, TITLE, base64_text, journey, server_listeners,
                     subscription_server)
from x11_desktop import menu_choice, tray_icon

AUTO_OPTION = "🚀 Auto select"
ACCOUNT_ID = "5d3c1b2a-9e8f-4a7b-8c6d-1e2f3a4b5c6d"
PASSWORD = "journey-secret-7f3a9c"
# The subscription's servers: the first has no listener, so the list test puts it last.
UNREACHABLE = "SE Stockholm"
NAMES = ("DE Frankfurt", "NL Amsterdam", "FI Helsinki")


def trojan_link(port, name):
    # Each server has a host of its own (the hosts file points them all at 127.0.0.1): the program
    # keeps one configuration per host.
    host = name[:2].lower() + ".servers.example"
    return f"trojan://{PASSWORD}@{host}:{port}?security=tls&type=tcp#{name.replace(' ', '%20')}"


def closed_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class journeys(unittest.TestCase):
    def setUp(self):
        self.listeners = server_listeners(len(NAMES))
        self.links = [trojan_link(closed_port(), UNREACHABLE)] + [
            trojan_link(port, name) for port, name in zip(self.listeners.ports, NAMES)]
        self.subscription = base64_text(self.links)
        self.server = subscription_server()
        self.server.account(ACCOUNT_ID, self.subscription.encode())
        self.addCleanup(self.listeners.close)
        self.addCleanup(self.server.stop)

    def journey(self, name, **options):
        return journey(name, secrets=[ACCOUNT_ID, PASSWORD, self.subscription], **options)

    # Steps that several journeys take.

    def activate(self, run, typed):
        field = run.find("#subscription")
        field.clear()
        field.send_keys(typed)
        run.shot("typed")
        run.button("ACTIVATE").click()

    def subscribe(self, run):
        """From the entry screen to the tested main screen of a new user."""
        run.wait_text(".entry-screen", "Subscription")
        self.activate(run, ACCOUNT_ID)
        self.wait_for_main_screen(run, first_start=True)

    def wait_for_main_screen(self, run, first_start=False):
        run.find(".main-screen")
        if first_start:
            run.dialog("first-start-alert")

    def open_list(self, run, holding=None):
        """Opens the server list once it is tested (and holds the option `holding`); returns its
        lines as (element, name, latency). The auto option comes with an answer of its own, which
        may arrive after the list has been tested."""
        def tested(d):
            lines = [(line, line.find_element(By.CSS_SELECTOR, ".server-name").text,
                      line.find_elements(By.CSS_SELECTOR, ".latency"))
                     for line in d.find_elements(By.CSS_SELECTOR, ".server-options li")]
            if not lines:
                d.find_element(By.CSS_SELECTOR, ".server-row").click()
                return None
            lines = [(line, name, latency[0].text if latency else None)
                     for line, name, latency in lines]
            # An unreachable server is listed last and without a latency once the test has run.
            if lines[-1][1:] != (UNREACHABLE, ""):
                return None
            return lines if holding is None or any(n == holding for _, n, _ in lines) else None
        return run.wait(tested, what="the tested server list")

    def choose(self, run, name):
        line = next(line for line, shown, _ in self.open_list(run, name) if shown == name)
        line.click()
        run.wait_text(".server-row", name)

    def core_runs(self, run, name, count=1):
        return harness.wait_for(lambda: len(runs := [c for c in run.cores() if c["name"] == name])
                                >= count and runs, what=f"{name} to start")

    def ten_clicks(self, run):
        title = run.find(".product-name")
        for _ in range(10):
            title.click()

    def open_settings(self, run):
        main = run.driver.current_window_handle
        self.ten_clicks(run)
        handle = run.window_handle("/settings")
        run.shown_window(SETTINGS_TITLE)
        return main, handle

    def check_data_folder(self, run, sub):
        """The settings file is whole and still holds the subscription; nothing was set aside."""
        self.assertEqual(run.settings()["sub"], sub)
        self.assertFalse(os.path.exists(os.path.join(run.data_dir(), "config.json.bak")))

    # The journeys.

    def test_new_user(self):
        with self.journey("new-user") as run:
            run.start()
            run.wait_text(".entry-screen", "Subscription")
            run.shot("entry")
            self.activate(run, ACCOUNT_BASE + ACCOUNT_ID)
            self.wait_for_main_screen(run, first_start=True)
            run.shot("main")
            lines = self.open_list(run)
            self.assertEqual(sorted(name for _, name, _ in lines[:-1]), sorted(NAMES))
            # A connect under a millisecond is shown as "... ms", like an untested server.
            for _, _, latency in lines[:-1]:
                self.assertRegex(latency, r"^(\d+|\.\.\.) ms$")
            run.shot("list")
            next(line for line, name, _ in lines if name == NAMES[1]).click()
            run.wait_text(".server-row", NAMES[1])
            xray = self.core_runs(run, "xray")[-1]
            self.assertEqual(xray["args"][:2], ["run", "-c"])
            with open(xray["args"][2], encoding="utf-8") as file:
                self.assertIn(f'"port":{self.listeners.ports[1]}', file.read())
            run.wait_for_proxy(True, "127.0.0.1:61001")
            run.shot("connected")
            run.find(".power").click()
            harness.wait_for(lambda: not harness.alive(xray["pid"]), what="xray to stop")
            run.wait_for_proxy(False)
            run.shot("disconnected")
            self.assertEqual(run.settings()["sub"], ACCOUNT_BASE + ACCOUNT_ID)
            self.assertEqual(run.end(), 0)

    def test_manual_subscription(self):
        with self.journey("manual-subscription") as run:
            run.start()
            self.activate(run, "manual")
            area = run.find(".manual textarea")
            run.shot("manual")
            area.send_keys(self.subscription)
            run.button("ACTIVATE").click()
            self.wait_for_main_screen(run, first_start=True)
            lines = self.open_list(run)
            self.assertEqual(sorted(name for _, name, _ in lines), sorted(NAMES + (UNREACHABLE,)))
            run.shot("main")
            self.assertEqual(run.settings()["sub"], self.subscription)
            self.assertEqual(self.server.requests, [])
            self.assertEqual(run.end(), 0)

    def test_auto_option(self):
        self.server.account(ACCOUNT_ID, self.subscription.encode(), clash=clash_body(self.listeners))
        with self.journey("auto-option") as run:
            run.start()
            self.subscribe(run)
            lines = self.open_list(run, AUTO_OPTION)
            self.assertEqual(lines[0][1], AUTO_OPTION)
            run.shot("list")
            lines[0][0].click()
            mihomo = self.core_runs(run, "mihomo")[-1]
            clash_file = os.path.join(run.data_dir(), "clash.yaml")
            self.assertEqual(mihomo["args"], ["-f", clash_file])
            with open(clash_file, encoding="utf-8") as file:
                self.assertIn("load-balance", file.read())
            run.wait_for_proxy(True, "127.0.0.1:61000")
            run.shot("auto")
            self.assertEqual(run.end(), 0)
            run.stop_cores()

            run.start()
            self.wait_for_main_screen(run)
            self.open_list(run)
            run.find(".server-row").click()
            run.shot("restarted")
            run.find(".power").click()
            self.core_runs(run, "mihomo", 2)
            run.wait_for_proxy(True, "127.0.0.1:61000")
            self.assertEqual([c["name"] for c in run.cores()], ["mihomo", "mihomo"])
            self.assertEqual(run.end(), 0)

    def test_settings_window(self):
        link = trojan_link(self.listeners.ports[0], "PL Warsaw")
        with self.journey("settings-window") as run:
            run.start()
            self.subscribe(run)
            main, _ = self.open_settings(run)
            run.find(".settings-screen")
            run.shot("settings")
            run.button("Logs").click()
            run.wait_text(".logs", "Getting servers")
            run.shot("logs")
            run.button("Settings").click()
            field = run.find('input[aria-label="New server link"]')
            field.clear()
            field.send_keys(link)
            run.button("Add").click()
            harness.wait_for(lambda: run.settings()["manual_servers"] == [link],
                             what="the link to be stored")
            harness.close_window(run.shown_window(SETTINGS_TITLE)["id"], "the settings window")
            run.driver.switch_to.window(main)
            self.open_settings(run)
            self.assertEqual(run.text_of(".tab.active"), "Settings")
            self.assertEqual(run.end(), 0)

            # The list of hand-added links is read when the settings page is loaded anew.
            run.start()
            self.wait_for_main_screen(run)
            self.open_settings(run)
            run.wait_text(".manual-links", link)
            run.shot("link-listed")
            run.button("Delete").click()
            run.dialog("deleted", SETTINGS_TITLE)
            run.wait_text(".settings-screen", "No servers added")
            self.assertEqual(run.settings()["manual_servers"], [])
            self.assertEqual(run.end(), 0)

    def test_quit(self):
        self.server.account(ACCOUNT_ID, self.subscription.encode(), clash=clash_body(self.listeners))
        with self.journey("quit") as run:
            run.start()
            self.subscribe(run)
            ActionChains(run.driver).send_keys("ttttt1").perform()
            run.wait_text(".main-screen", "Advanced")
            self.choose(run, NAMES[0])
            xray = self.core_runs(run, "xray")[-1]
            singbox = self.core_runs(run, "singbox")[-1]
            run.wait_for_proxy(True, "127.0.0.1:61001")
            run.shot("tun")
            menu_choice(tray_icon(TITLE), 2)
            self.assertEqual(run.exit_code(), 0)
            said = [line.split(maxsplit=3)[-1] for line in run.log_lines() if line.startswith("[")]
            self.assertEqual(said[-4:], ["Quit from tray", "Reseting system proxy", "Stopping xray",
                                         "Disable TUN"])
            self.assertFalse(harness.alive(xray["pid"]) or harness.alive(singbox["pid"]))
            run.wait_for_proxy(False)

            run.start()
            self.wait_for_main_screen(run)
            self.choose(run, AUTO_OPTION)
            mihomo = self.core_runs(run, "mihomo")[-1]
            run.wait_for_proxy(True, "127.0.0.1:61000")
            self.assertEqual(run.end(signal.SIGTERM), 0)
            run.wait_for_proxy(False)
            self.assertTrue(harness.alive(mihomo["pid"]), "mihomo outlives the program")
            run.stop_cores()

    def test_bad_input(self):
        self.server.account("garbage", b"<html>not a subscription</html>")
        with self.journey("bad-input", cores=("mihomo", "singbox")) as run:
            run.start()
            for step, typed in (("invalid-text", "not a subscription"),
                                ("unknown-account", "0badc0de-0000-4000-8000-000000000000"),
                                ("garbage-answer", "https://my.nimbra.example.net/account/garbage")):
                self.activate(run, typed)
                self.assertEqual(run.text_of(".error-box"), "Invalid Subscription")
                run.shot(step)
                self.assertEqual(run.driver.find_elements(By.CSS_SELECTOR, ".main-screen"), [])
            self.assertIn(("/account/0badc0de-0000-4000-8000-000000000000", ""),
                          [(path, "") for path, _ in self.server.requests])

            self.activate(run, ACCOUNT_ID)
            self.wait_for_main_screen(run, first_start=True)
            sub = ACCOUNT_BASE + ACCOUNT_ID
            self.check_data_folder(run, sub)
            servers = sorted(os.listdir(os.path.join(run.data_dir(), "servers")))

            main, _ = self.open_settings(run)
            field = run.find('input[aria-label="New server link"]')
            field.clear()
            field.send_keys(f"trojan://{PASSWORD}@de.servers.example:{self.listeners.ports[0]}")
            run.button("Add").click()
            run.shot("link-without-name")
            run.driver.switch_to.window(main)

            self.choose(run, NAMES[2])
            run.wait_text('[aria-label="Error"]', "Server start failed. Please try again or see logs file.")
            run.shot("core-missing")
            run.button("Close").click()
            self.assertEqual(run.find(".power").get_attribute("aria-pressed"), "false")
            self.assertTrue(self.open_list(run))
            self.check_data_folder(run, sub)
            self.assertEqual(run.settings()["manual_servers"], [])
            self.assertEqual(sorted(os.listdir(os.path.join(run.data_dir(), "servers"))), servers)
            self.assertTrue(any("Could not" in line or "ERROR" in line for line in run.log_lines()))
            self.assertEqual(run.end(), 0)


def clash_body(listeners):
    """A Clash profile that offers a load-balancing group over the subscription's servers."""
    proxies = "".join(f"  - {{name: {name}, type: trojan, server: {name[:2].lower()}.servers.example,"
                      f" port: {port}, password: {PASSWORD}}}\n"
                      for name, port in zip(NAMES, listeners.ports))
    names = ", ".join(NAMES)
    return (f"proxies:\n{proxies}proxy-groups:\n  - {{name: Auto, type: load-balance,"
            f" proxies: [{names}]}}\nrules:\n  - GEOIP, CN, DIRECT\n  - MATCH, Auto\n").encode()


def main():
    (harness.paths.program, harness.paths.fake_core, harness.paths.certificate, harness.paths.key,
     harness.paths.artefacts) = (os.path.abspath(arg) for arg in sys.argv[1:6])
    harness.paths.run = os.path.dirname(harness.paths.program)
    names = [f"journeys.test_{name}" for name in sys.argv[6:]]
    suite = (unittest.defaultTestLoader.loadTestsFromNames(names, sys.modules[__name__]) if names
             else unittest.defaultTestLoader.loadTestsFromTestCase(journeys))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
