"""What the tests that drive the program from outside need of the X display: its windows as
xwininfo lists them, the tray icon inside the tray host and the owner of the tray selection, clicks
and keys through xdotool, and the window manager's close request.

Run as `x11_desktop.py wait-for-tray-host PID SECONDS`, it waits until the tray selection of the
display has an owner while the tray host PID runs (with_display hands over no display before).
"""
import ctypes
import functools
import os
import re
import subprocess
import sys
import time

WINDOW_LINE = re.compile(r'^\s*(0x[0-9a-f]+) "([^"]*)": \("[^"]*" "[^"]*"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+'
                         r'\s+\+(-?\d+)\+(-?\d+)')


# The time a wait gives what a passing run sees within seconds: only a failing run comes near it,
# so it is long enough for a machine under several times its load.
WAIT_LIMIT = 60.0


def wait_for(predicate, limit=WAIT_LIMIT, what="a condition"):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


def x11_windows(display=None):
    env = dict(os.environ, DISPLAY=display) if display else None
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True,
                          env=env, check=False).stdout
    windows = []
    for line in tree.splitlines():
        match = WINDOW_LINE.match(line)
        if match:
            wid, name, width, height, x, y = match.groups()
            windows.append({"id": wid, "name": name, "width": int(width), "height": int(height),
                            "x": int(x), "y": int(y)})
    return windows


def map_state(wid):
    info = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True,
                          check=False).stdout
    return "IsViewable" in info


def descendants(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as file:
                for child in file.read().split():
                    found.append(int(child))
                    found.extend(descendants(int(child)))
    except OSError:
        pass
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as file:
            return file.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


@functools.lru_cache(maxsize=1)
def _libx11():
    # Through ctypes, so that any python3 can ask, with or without Debian's python3-xlib.
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XDefaultScreen.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def tray_selection():
    """The tray selection of the display's default screen (_NET_SYSTEM_TRAY_S<n>) and the window
    of the tray host that owns it (0: none); (None, None) when the display does not open."""
    xlib = _libx11()
    connection = xlib.XOpenDisplay(None)
    if not connection:
        return None, None
    try:
        name = f"_NET_SYSTEM_TRAY_S{xlib.XDefaultScreen(connection)}"
        atom = xlib.XInternAtom(connection, name.encode(), 0)
        return name, xlib.XGetSelectionOwner(connection, atom)
    finally:
        xlib.XCloseDisplay(connection)


def tray_host_presence():
    """Says whether a tray host is there, for failure messages about the tray icon."""
    name, owner = tray_selection()
    if owner is None:
        return f"the display {os.environ.get('DISPLAY')} does not open"
    if not owner:
        return f"no tray host: {name} has no owner"
    return f"a tray host owns {name} (window 0x{owner:x})"


# wait_for_tray_host's outcomes, as exit codes of the command.
TRAY_HOST_READY, TRAY_HOST_MISSING, TRAY_HOST_ENDED = 0, 1, 3


def wait_for_tray_host(pid, limit):
    """Waits at most `limit` seconds until the tray selection has an owner while the tray host
    `pid` runs. Returns the outcome and, unless the host is ready, what went wrong."""
    deadline = time.monotonic() + limit
    while True:
        name, owner = tray_selection()
        if owner:
            return TRAY_HOST_READY, None
        if name is None:
            display = os.environ.get("DISPLAY")
            return TRAY_HOST_MISSING, f"cannot be waited for: the display {display} does not open"
        if not alive(pid):
            return TRAY_HOST_ENDED, f"ended before it took {name}"
        if time.monotonic() > deadline:
            return TRAY_HOST_MISSING, f"did not take {name} within {limit:g} s"
        time.sleep(0.05)


def tray_icon(title):
    """Returns the icon once the tray host has placed it and it has kept its place a while."""
    def inside(window, area):
        return (area["x"] <= window["x"] < area["x"] + area["width"]
                and area["y"] <= window["y"] < area["y"] + area["height"])

    def embedded():
        windows = x11_windows()
        panels = [w for w in windows if w["name"] == "panel"]
        for window in windows:
            if (window["name"] == title and window["width"] >= 8 and window["height"] >= 8
                    and any(inside(window, panel) for panel in panels)):
                return window
        return None
    seen = None
    settled = None
    deadline = time.monotonic() + WAIT_LIMIT
    while time.monotonic() < deadline:
        icon = embedded()
        if icon is not None and icon == seen:
            if time.monotonic() - settled > 0.5:
                return icon
        else:
            seen, settled = icon, time.monotonic()
        time.sleep(0.05)
    raise AssertionError("timed out waiting for the tray icon in the tray host; "
                         + tray_host_presence())


def click(window, button):
    x = window["x"] + window["width"] // 2
    y = window["y"] + window["height"] // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True)


def menu_choice(tray, downs):
    click(tray, 3)
    time.sleep(0.5)
    subprocess.run(["xdotool", "key"] + ["Down"] * downs + ["Return"], check=True)


def request_close(wid):
    """Sends the window the close request that a window manager's close button sends."""
    from Xlib import X, display as xdisplay, protocol  # pylint: disable=import-outside-toplevel

    screen = xdisplay.Display()
    try:
        window = screen.create_resource_object("window", int(wid, 16))
        protocols = screen.intern_atom("WM_PROTOCOLS")
        delete = screen.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        screen.flush()
    finally:
        screen.close()


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "wait-for-tray-host":
        sys.exit("usage: x11_desktop.py wait-for-tray-host PID SECONDS")
    outcome, failure = wait_for_tray_host(int(sys.argv[2]), float(sys.argv[3]))
    if failure:
        print(failure)
    sys.exit(outcome)
