"""Runs nimbra-invoke with --quit after a start in TUN mode and checks that the quit job reset the
system proxy and stopped both cores."""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SETTINGS_KEY = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings"
PREFIX = re.compile(r"^\[\d{2,}:\d{2}:\d{2}\.\d{3}\] \([0-9a-f]+\) [A-Z]{4,5} +")


def utf16(text: str) -> str:
    return (text + "\0").encode("utf-16-le").hex()


def running(pid: int) -> bool:
    """A process that is gone or only a zombie does not run."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def recorded_cores(path: str) -> list:
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as records:
        return [json.loads(line) for line in records if line.strip()]


def check(root: str, harness: str) -> list:
    failures = []
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(root, "data"),
               XDG_STATE_HOME=os.path.join(root, "state"),
               NIMBRA_FAKE_CORE_LOG=os.path.join(root, "cores.jsonl"))
    lines = [
        {"cmd": "enable_tun"},
        {"cmd": "start", "args": {"server": "example.org"}},
        {"cmd": "set_proxy"},
    ]
    text = "".join(json.dumps(line) + "\n" for line in lines)
    done = subprocess.run([harness, "--quit"], input=text, capture_output=True, text=True,
                          env=env, cwd=root, timeout=30, check=False)
    answers = [json.loads(line) for line in done.stdout.splitlines()]
    if done.returncode != 0 or answers != [{"ok": None}, {"ok": True}, {"ok": None}]:
        failures.append(f"exit {done.returncode}, answers {answers}, stderr {done.stderr}")

    cores = recorded_cores(env["NIMBRA_FAKE_CORE_LOG"])
    if sorted(core["name"] for core in cores) != ["singbox", "xray"]:
        failures.append(f"recorded cores {cores}")
    for core in cores:
        if core["name"] == "singbox" and (core["args"], core["cwd"]) != (["run", "-c", "tun.json"], root):
            failures.append(f"singbox ran as {core}")
        if running(core["pid"]):
            failures.append(f"{core['name']} ({core['pid']}) outlived the quit")

    state = os.path.join(root, "state", "com.nimbra.dev")
    with open(os.path.join(state, "registry.json"), encoding="utf-8") as registry:
        values = json.load(registry)[SETTINGS_KEY]
    expected = {
        "ProxyEnable": {"type": "REG_DWORD", "data": "00000000"},
        "ProxyServer": {"type": "REG_SZ", "data": utf16("127.0.0.1:61001")},
        "ProxyOverride": {"type": "REG_SZ", "data": utf16("")},
    }
    if values != expected:
        failures.append(f"registry values {values}")
    with open(os.path.join(state, "wininet.log"), encoding="utf-8") as notes:
        if notes.read() != "39\n37\n39\n37\n":
            failures.append("WinINet was not told 39, 37 after the set and after the reset")

    data = os.path.join(root, "data", "com.nimbra.dev")
    log_name = next(name for name in os.listdir(data) if name.endswith(".log"))
    with open(os.path.join(data, log_name), encoding="utf-8") as log:
        messages = [PREFIX.sub("", line, count=1) for line in log.read().splitlines()]
    if messages[-3:] != ["Reseting system proxy", "Stopping xray", "Disable TUN"]:
        failures.append(f"last log lines {messages[-3:]}")
    return failures


def end_left_cores(root: str) -> None:
    """Kills any recorded fake core that still runs, so that a failed run leaves nothing behind."""
    for core in recorded_cores(os.path.join(root, "cores.jsonl")):
        pid = core["pid"]
        try:
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            continue
        if running(pid) and os.path.basename(exe) in ("xray", "singbox", "mihomo"):
            os.kill(pid, signal.SIGKILL)
    time.sleep(0.1)


def main() -> int:
    harness = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        try:
            failures = check(root, harness)
        finally:
            end_left_cores(root)
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
