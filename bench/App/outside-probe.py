#!/usr/bin/python3
"""The application measured from outside, as a user meets it, on a private Xvfb display.

usage: bench/App/outside-probe.py [--app build/brindlex] [--file FILE [--open-in TOOL]]
                                  [--display 61] [--keys 20] [--settle 0.8]

Starts Xvfb, then the application (with FILE when given, as a cold start opens it) with private
XDG folders, and watches the screen with the X server's own tools:
  window    process start to the first mapped top-level window of the process
  first     process start to the first frame drawn after that (XDamage on the root window)
  settled   process start to the last frame before SETTLE seconds without drawing (rectangles
            narrower than 4 pixels, a blinking caret, do not count): the first screen as it
            stays, which for FILE is its text shown
  block     the longest main-loop block while the window is up: _NET_WM_PING round trips sent
            every 10 ms from the first window to the end (Qt answers them from its event loop,
            to the root window)
  keys      keystroke to the next frame: KEYS letters typed (xdotool, through XTEST) after
            Ctrl+Home (start of the text) and after Ctrl+End (end), each timed from before
            xdotool starts (a few ms of its own included) to the first frame it causes; median
            and 99th percentile
  peak      the process's peak resident memory (VmHWM) at the end
Without FILE the figures are start-up to the settled first screen. Run it beside
`--app build/bench/App/bare_window_probe` for the bare Qt window (it exits at its first paint,
so only window and first apply there). Needs python3-xlib, Xvfb. The machine's load is printed.
A path on the command line opens in the tool that claims it; --open-in "JSON Editor" instead
starts the application bare, waits for its first screen to settle, switches to TOOL (Quick
Switch) and opens FILE with Ctrl+O and the file dialog (driven with xdotool), and then reports
  open      the dialog's Enter to the first frame and to the settled screen (the text shown)
with the blocks, keys and peak from that open on.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from Xlib import X, display, protocol, Xatom
from Xlib.ext import damage

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def now():
    return time.monotonic()


class Screen:
    """The display's drawing seen as a list of (time, width, height) damage reports."""

    def __init__(self, name):
        self.d = display.Display(name)
        self.root = self.d.screen().root
        # Qt sends its answer to a ping to the root window for StructureNotify listeners.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.d.damage_query_version()
        self.damage = self.root.damage_create(damage.DamageReportRawRectangles)
        self.events = []  # (time, kind, data)
        self.lock = threading.Lock()
        self.pid_atom = self.d.intern_atom("_NET_WM_PID")
        self.ping_atom = self.d.intern_atom("_NET_WM_PING")
        self.protocols = self.d.intern_atom("WM_PROTOCOLS")
        self.window = None
        self.next_ping = 0.0
        self.stamp = 1
        self.pending_pings = {}
        self.round_trips = []

    def pump(self, until):
        """Reads events until the time UNTIL."""
        while now() < until:
            if self.window is not None and now() >= self.next_ping:
                self.ping()
            if not self.d.pending_events():
                time.sleep(0.001)
                continue
            e = self.d.next_event()
            t = now()
            if e.type == self.d.extension_event.DamageNotify:
                self.events.append((t, "draw", (e.area.width, e.area.height)))
            elif e.type == X.MapNotify:
                # Read at once: a window that is gone by the time it is looked up (a program that
                # exits at its first paint) still counts.
                try:
                    value = e.window.get_full_property(self.pid_atom, Xatom.CARDINAL)
                    pid = value.value[0] if value else None
                    wm_class = e.window.get_wm_class()
                except Exception:
                    pid, wm_class = None, None
                self.events.append((t, "map", (e.window, pid, wm_class)))
            elif e.type == X.ClientMessage and e.client_type == self.protocols:
                sent = self.pending_pings.pop(e.data[1][1], None)
                if sent is not None:
                    self.round_trips.append(t - sent)

    def window_of(self, pid):
        for t, kind, (window, window_pid, wm_class) in (e for e in self.events if e[1] == "map"):
            if window_pid == pid:
                return t, window, wm_class
        return None, None, None

    def ping(self):
        """Sends the next ping to the watched window; one unanswered ping waits for its answer,
        so a long block shows as one long round trip."""
        self.next_ping = now() + 0.01
        if self.pending_pings:
            return
        event = protocol.event.ClientMessage(
            window=self.window, client_type=self.protocols,
            data=(32, [self.ping_atom, self.stamp, self.window.id, 0, 0]))
        self.pending_pings[self.stamp] = now()
        self.stamp += 1
        try:
            self.window.send_event(event, event_mask=0)
            self.d.flush()
        except Exception:
            self.window = None

    def frames_after(self, t):
        return [e for e in self.events if e[1] == "draw" and e[0] > t and e[2][0] >= 4]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog=__doc__.split("\n\n", 1)[1])
    parser.add_argument("--app", default=os.path.join(REPO, "build", "brindlex"))
    parser.add_argument("--file")
    parser.add_argument("--open-in")
    parser.add_argument("--display", type=int, default=61)
    parser.add_argument("--keys", type=int, default=20)
    parser.add_argument("--settle", type=float, default=0.8)
    parser.add_argument("--timeout", type=float, default=60)
    args = parser.parse_args()

    home = tempfile.mkdtemp(prefix="brindlex-probe-")
    name = f":{args.display}"
    xvfb = subprocess.Popen(["Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{args.display}"):
                break
            time.sleep(0.05)
        screen = Screen(name)
        env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb", HOME=home)
        for folder in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
            env[folder] = os.path.join(home, folder.lower())
        env["XDG_RUNTIME_DIR"] = os.path.join(home, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        load_before = os.getloadavg()
        start = now()
        on_command_line = [args.file] if args.file and not args.open_in else []
        app = subprocess.Popen([args.app] + on_command_line, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = start + args.timeout
        window_time, window, window_class = None, None, None
        while now() < deadline and window is None:
            screen.pump(now() + 0.01)
            window_time, window, window_class = screen.window_of(app.pid)
            if window is None and app.poll() is not None:
                break
        if window is None:
            sys.exit("probe: no window of the application appeared")
        if app.poll() is None:
            screen.window = window

        def settle(since):
            """The first and the last frame after SINCE, once SETTLE seconds pass without one."""
            last = since
            while now() < deadline:
                screen.pump(now() + 0.01)
                drawn = screen.frames_after(since)
                if drawn:
                    last = drawn[-1][0]
                if drawn and now() - last > args.settle:
                    break
            drawn = screen.frames_after(since)
            return (drawn[0][0] if drawn else None), last

        first, settled = settle(window_time)

        opened = None
        if args.open_in and args.file and app.poll() is None:
            def drive(*command):
                subprocess.run(["xdotool", *command], env=env, check=True)
                screen.pump(now() + 0.8)
            drive("key", "--clearmodifiers", "ctrl+p")
            drive("type", "--delay", "10", args.open_in)
            drive("key", "Return")
            settle(now())
            drive("key", "--clearmodifiers", "ctrl+o")
            screen.pump(now() + 1.0)
            subprocess.run(["xdotool", "type", "--delay", "5", os.path.abspath(args.file)], env=env, check=True)
            screen.pump(now() + 0.5)
            screen.round_trips.clear()
            subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
            open_time = now()
            deadline = open_time + args.timeout
            opened = (open_time,) + settle(open_time)

        typing = {}
        # Typing needs an editor in focus: keys that draw nothing within 2 s count 2 s.
        if app.poll() is None and args.keys > 0:
            if opened:
                # The editor takes the keys once clicked (its text is left of the window's middle).
                subprocess.run(["xdotool", "mousemove", "520", "420", "click", "1"], env=env, check=True)
                screen.pump(now() + 0.5)
            for where, jump in (("start", "ctrl+Home"), ("end", "ctrl+End")):
                subprocess.run(["xdotool", "key", "--clearmodifiers", jump], env=env, check=True)
                screen.pump(now() + 0.5)
                times = []
                for _ in range(args.keys):
                    # Timed from before xdotool starts: its own start (a few ms) is included.
                    sent = now()
                    subprocess.run(["xdotool", "key", "a"], env=env, check=True)
                    while now() < sent + 2 and not screen.frames_after(sent):
                        screen.pump(now() + 0.002)
                    drawn = screen.frames_after(sent)
                    times.append((drawn[0][0] - sent) if drawn else 2.0)
                    screen.pump(now() + 0.05)
                typing[where] = times

        screen.pump(now() + 0.2)
        # A ping still unanswered at the end has waited at least this long.
        screen.round_trips.extend(now() - sent for sent in screen.pending_pings.values())
        peak = None
        try:
            with open(f"/proc/{app.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        peak = int(line.split()[1]) * 1024
        except OSError:
            pass
        load_after = os.getloadavg()

        def ms(t):
            return "-" if t is None else f"{t * 1000:.0f} ms"

        size = os.path.getsize(args.file) if args.file else 0
        print(f"app     {args.app} {args.file or ''}".rstrip())
        print(f"machine load {load_before[0]:.2f} {load_before[1]:.2f} before, "
              f"{load_after[0]:.2f} {load_after[1]:.2f} after ({os.cpu_count()} cores)")
        print(f"window  {ms(window_time - start)} {window_class or ''}")
        print(f"first   {ms(first - start if first else None)}")
        print(f"settled {ms(settled - start)}")
        if opened:
            open_time, open_first, open_settled = opened
            print(f"open    first frame {ms(open_first - open_time if open_first else None)}, "
                  f"settled {ms(open_settled - open_time)} after the dialog's Enter")
        if screen.round_trips:
            print(f"block   longest ping round trip {ms(max(screen.round_trips))} "
                  f"({len(screen.round_trips)} answered, median {ms(statistics.median(screen.round_trips))})")
        for where, times in typing.items():
            ordered = sorted(times)
            p99 = ordered[min(len(ordered) - 1, int(0.99 * len(ordered)))]
            print(f"keys    {where}: median {ms(statistics.median(times))}, p99 {ms(p99)} "
                  f"({len(times)} keys)")
        if peak:
            ratio = f", {peak / size:.2f}x the file" if size else ""
            print(f"peak    {peak / 1e6:.0f} MB{ratio}")
    finally:
        if app and app.poll() is None:
            app.terminate()
            try:
                app.wait(10)
            except subprocess.TimeoutExpired:
                app.kill()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
