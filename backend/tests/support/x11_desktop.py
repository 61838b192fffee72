"""What the tests that drive the program from outside need of the X display: its windows as
xwininfo lists them, the tray icon inside the tray host, clicks and keys through xdotool, and the
window manager's close request."""
import os
import re
import subprocess
import time

WINDOW_LINE = re.compile(r'^\s*(0x[0-9a-f]+) "([^"]*)": \("[^"]*" "[^"]*"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+'
                         r'\s+\+(-?\d+)\+(-?\d+)')


def wait_for(predicate, limit=20.0, what="a condition"):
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
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        icon = embedded()
        if icon is not None and icon == seen:
            if time.monotonic() - settled > 0.5:
                return icon
        else:
            seen, settled = icon, time.monotonic()
        time.sleep(0.05)
    raise AssertionError("timed out waiting for the tray icon in the tray host")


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
