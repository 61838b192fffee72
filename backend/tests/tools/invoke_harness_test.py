"""Runs nimbra-invoke on a fresh data folder and checks its answers line by line."""
import json
import os
import subprocess
import sys
import tempfile


def main() -> int:
    harness = sys.argv[1:]  # the harness, behind the emulator that runs it, if any
    with tempfile.TemporaryDirectory() as root:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"),
                   XDG_STATE_HOME=os.path.join(root, "state"))
        lines = [
            {"cmd": "is_supported"},
            {"cmd": "enable_tun", "args": {}},
            {"cmd": "is_tun"},
            {"cmd": "nope"},
            {"cmd": "add_sub", "args": {}},
        ]
        text = "\n".join(json.dumps(line) for line in lines) + "\nnot json\n"
        done = subprocess.run(harness, input=text, capture_output=True, text=True, env=env,
                              timeout=30, check=False)
        got = [json.loads(line) for line in done.stdout.splitlines()]
        expected = [
            {"ok": True},
            {"ok": None},
            {"ok": True},
            {"err": "command nope not found"},
            {"err": "invalid args `sub` for command `add_sub`: command add_sub missing required key sub"},
            {"err": "expected a line {\"cmd\": <name>, \"args\": {...}}"},
        ]
        if done.returncode != 0 or got != expected:
            print("exit", done.returncode, "stderr", done.stderr)
            print("got     ", got)
            print("expected", expected)
            return 1
        config = os.path.join(root, "data", "com.nimbra.dev", "config.json")
        if json.load(open(config, encoding="utf-8")).get("is_tun") is not True:
            print("is_tun was not saved")
            return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
