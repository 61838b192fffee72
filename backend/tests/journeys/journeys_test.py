"""The journeys: the program's test build driven in its real window as a user drives it.

usage: journeys_test.py TEST_BUILD FAKE_CORE CERTIFICATE KEY ARTEFACT_FOLDER [JOURNEY...]
Each journey runs the program on a fresh data folder; the pictures of its steps and the program's
log are kept in ARTEFACT_FOLDER/<journey>/.
"""
import os
import socket
import sys
import unittest

from selenium.webdriver.common.by import By

import harness
from harness import ACCOUNT_BASE, base64_text, journey, server_listeners, subscription_server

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

    def activate(self, run, typed):
        field = run.find("#subscription")
        field.send_keys(typed)
        run.shot("typed")
        run.button("ACTIVATE").click()

    def wait_for_main_screen(self, run):
        run.find(".main-screen")
        run.dialog("first-start-alert")

    def open_list(self, run):
        """Opens the server list once it is tested; returns its lines as (element, name, latency)."""
        def tested(d):
            lines = [(line, line.find_element(By.CSS_SELECTOR, ".server-name").text,
                      line.find_elements(By.CSS_SELECTOR, ".latency"))
                     for line in d.find_elements(By.CSS_SELECTOR, ".server-options li")]
            if not lines:
                d.find_element(By.CSS_SELECTOR, ".server-row").click()
                return None
            lines = [(line, name, latency[0].text if latency else None)
                     for line, name, latency in lines]
            print([l[1:] for l in lines], flush=True)
            # An unreachable server is listed last and without a latency once the test has run.
            return lines if lines[-1][1:] == (UNREACHABLE, "") else None
        return run.wait(tested, 30, "the tested server list")

    def test_new_user(self):
        with self.journey("new-user") as run:
            run.start()
            run.wait_text(".entry-screen", "Subscription")
            run.shot("entry")
            self.activate(run, ACCOUNT_ID)
            self.wait_for_main_screen(run)
            run.shot("main")
            lines = self.open_list(run)
            self.assertEqual(sorted(name for _, name, _ in lines[:-1]), sorted(NAMES))
            # Loopback connects take under a millisecond, which the list shows as "... ms".
            for _, _, latency in lines[:-1]:
                self.assertRegex(latency, r"^(\d+|\.\.\.) ms$")
            run.shot("list")
            chosen = next(line for line, name, _ in lines if name == NAMES[1])
            chosen.click()
            run.wait_text(".server-row", NAMES[1])
            xray = harness.wait_for(lambda: [c for c in run.cores() if c["name"] == "xray"], 10,
                                    "xray to start")[-1]
            with open(xray["args"][2], encoding="utf-8") as file:
                self.assertIn(str(self.listeners.ports[1]), file.read())
            run.wait_for_proxy(True, "127.0.0.1:61001")
            run.shot("connected")
            run.find(".power").click()
            harness.wait_for(lambda: not harness.alive(xray["pid"]), 10, "xray to stop")
            run.wait_for_proxy(False)
            run.shot("disconnected")
            self.assertEqual(run.end(), 0)


def main():
    (harness.paths.program, harness.paths.fake_core, harness.paths.certificate, harness.paths.key,
     harness.paths.artefacts) = (os.path.abspath(arg) for arg in sys.argv[1:6])
    names = [f"journeys.test_{name}" for name in sys.argv[6:]]
    suite = (unittest.defaultTestLoader.loadTestsFromNames(names, sys.modules[__name__]) if names
             else unittest.defaultTestLoader.loadTestsFromTestCase(journeys))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
