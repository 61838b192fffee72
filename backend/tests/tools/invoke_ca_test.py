"""Runs nimbra-invoke against a local HTTPS server whose authority is made for this test: add_sub
of the server's subscription succeeds with --ca and is refused without it."""
import base64
import json
import os
import subprocess
import sys
import tempfile
import time

SUPPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support")
sys.path.insert(0, SUPPORT)
from https_test_server import make_certificates  # noqa: E402


def add_sub(harness: str, root: str, address: str, options: list) -> dict:
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"),
               XDG_STATE_HOME=os.path.join(root, "state"))
    line = json.dumps({"cmd": "add_sub", "args": {"sub": address}}) + "\n"
    done = subprocess.run([harness, *options], input=line, capture_output=True, text=True,
                          env=env, timeout=60, check=False)
    if done.returncode != 0:
        raise RuntimeError(f"exit {done.returncode}: {done.stderr}")
    return json.loads(done.stdout)


def main() -> int:
    harness = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        folder = os.path.join(root, "server")
        os.makedirs(os.path.join(folder, "files"))
        make_certificates(folder)
        link = "trojan://p@a.example:443#A"
        with open(os.path.join(folder, "files", "sub"), "w") as out:
            out.write(base64.b64encode(link.encode()).decode())
        server = subprocess.Popen([sys.executable, os.path.join(SUPPORT, "https_test_server.py"),
                                   folder, os.path.join(folder, "server.pem"),
                                   os.path.join(folder, "server.key")])
        try:
            port_file = os.path.join(folder, "port")
            deadline = time.monotonic() + 15
            while not os.path.exists(port_file):
                if time.monotonic() > deadline:
                    print("the test server did not start")
                    return 1
                time.sleep(0.02)
            address = "https://127.0.0.1:" + open(port_file).read() + "/files/sub"
            refused = add_sub(harness, os.path.join(root, "a"), address, [])
            trusted = add_sub(harness, os.path.join(root, "b"), address,
                              ["--ca", os.path.join(folder, "ca.pem")])
        finally:
            server.kill()
            server.wait()
        if refused != {"err": False} or trusted != {"ok": True}:
            print("without --ca", refused, "with --ca", trusted)
            return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
