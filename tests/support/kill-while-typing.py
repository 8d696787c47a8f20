#!/usr/bin/env python3
"""Kills Brindlex with SIGKILL while it is being typed into, over many rounds, and checks that
nothing saved was lost and no file was damaged.

    tests/support/kill-while-typing.py [--rounds 50] [--display :36] [--binary build/brindlex]
                                       [--seed N] [--keep]

It starts its own Xvfb on DISPLAY and gives the application fresh HOME and XDG folders. A first,
unkilled run opens a JSON file and waits until the window state and the draft are on disk. Then
every round starts the application (which restores the window and its draft), types into the
JSON editor with xdotool, presses Ctrl+S now and then, and kills the process at a random moment:
during start-up, in the middle of a burst of typing, right after a save. After each kill:

- the saved file holds exactly one of the texts that were saved (never an empty or partial
  file), and not an older one than a save made more than SAVE_GRACE seconds before the kill;
- the draft is the text the round started from followed by a prefix of what was typed, and at
  most the last LOSS_BOUND seconds of typing are missing from it;
- every JSON state file (preferences, window list) still parses.

The next round starts from the draft's text, so a restore that dropped it fails the round after.
This is a manual check (50 rounds take several minutes); it needs Xvfb and xdotool
(scripts/install-deps.sh). Exit status 0 when every round held.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import string
import subprocess
import sys
import tempfile
import threading
import time

# The editor reports typing after a quiet second or after at most 3 s of continuous typing; its
# draft write is queued behind that. What may be missing after a kill is what was typed in the
# last LOSS_BOUND seconds.
LOSS_BOUND = 5.0
# A save pressed this long before the kill must be on disk.
SAVE_GRACE = 2.0
# Letters and digits only: no key the editor completes, pairs or indents after.
ALPHABET = string.ascii_lowercase + string.digits
INITIAL_TEXT = "seed"


def fail(message):
    print("kill-while-typing: " + message, file=sys.stderr)
    sys.exit(1)


class Session:
    def __init__(self, args):
        self.args = args
        self.root = tempfile.mkdtemp(prefix="brindlex-kill-")
        self.env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_STATE_HOME", "state"), ("XDG_CACHE_HOME", "cache"),
                          ("XDG_RUNTIME_DIR", "run")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[name] = path
        self.env["DISPLAY"] = args.display
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        # No session bus: nothing the application asks on D-Bus reaches the user's desktop.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.root, "no-bus")
        self.document = os.path.join(self.root, "notes.json")
        self.xvfb = None
        self.app = None
        self.log = open(os.path.join(self.root, "app.log"), "ab")

    # -- the display -------------------------------------------------------------------------
    def start_display(self):
        if subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            fail("display " + self.args.display + " is taken: pick another with --display")
        self.xvfb = subprocess.Popen(["Xvfb", self.args.display, "-screen", "0", "1600x1000x24",
                                      "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                return
            if self.xvfb.poll() is not None:
                fail("Xvfb did not start on " + self.args.display + " (is the display taken?)")
            time.sleep(0.05)
        fail("Xvfb did not answer on " + self.args.display)

    def xdotool(self, *arguments, check=False):
        result = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                                text=True)
        if check and result.returncode != 0:
            fail("xdotool " + " ".join(arguments) + " failed: " + result.stderr.strip())
        return result

    # -- the application -----------------------------------------------------------------------
    def launch(self, *arguments):
        self.app = subprocess.Popen([self.args.binary, *arguments], env=self.env, cwd=self.root,
                                    stdout=self.log, stderr=self.log)

    def window(self, timeout):
        """The application's main window once it is on screen, or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.app.poll() is not None:
                return None
            found = self.xdotool("search", "--onlyvisible", "--pid", str(self.app.pid),
                                 "--class", "brindlex")
            for line in found.stdout.split():
                geometry = self.xdotool("getwindowgeometry", "--shell", line).stdout
                values = dict(item.split("=", 1) for item in geometry.split() if "=" in item)
                if int(values.get("WIDTH", 0)) > 400 and int(values.get("HEIGHT", 0)) > 300:
                    return line, values
            time.sleep(0.05)
        return None

    def focus_editor(self, window):
        """Clicks into the editor pane (the left part of the window, below the toolbar) and
        moves the cursor to the end of the text."""
        _, geometry = window
        x = int(geometry["X"]) + int(int(geometry["WIDTH"]) * self.args.editor_x)
        y = int(geometry["Y"]) + int(int(geometry["HEIGHT"]) * self.args.editor_y)
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", "1")
        self.xdotool("key", "--clearmodifiers", "ctrl+End")

    def kill(self):
        if self.app and self.app.poll() is None:
            os.kill(self.app.pid, signal.SIGKILL)
            self.app.wait()

    def quit(self):
        if self.app and self.app.poll() is None:
            self.app.send_signal(signal.SIGTERM)
            try:
                self.app.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.kill()

    def close(self):
        self.kill()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        self.log.close()
        if not self.args.keep:
            shutil.rmtree(self.root, ignore_errors=True)
        else:
            print("kept " + self.root)

    # -- what is on disk -----------------------------------------------------------------------
    def drafts(self):
        folder = os.path.join(self.env["XDG_DATA_HOME"])
        found = []
        for directory, _, files in os.walk(folder):
            found += [os.path.join(directory, name) for name in files
                      if name.startswith("jsonEditor.") and name.endswith(".txt")]
        return found

    def draft_text(self):
        drafts = self.drafts()
        if len(drafts) != 1:
            return None, drafts
        with open(drafts[0], "rb") as handle:
            return handle.read().decode("utf-8"), drafts

    def state_files(self):
        for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"):
            for directory, _, files in os.walk(self.env[key]):
                for name in files:
                    yield os.path.join(directory, name)

    def damaged_state_files(self):
        damaged = []
        for path in self.state_files():
            if not path.endswith(".json"):
                continue
            try:
                with open(path, "rb") as handle:
                    json.loads(handle.read().decode("utf-8"))
            except (ValueError, UnicodeDecodeError) as error:
                damaged.append("%s (%s)" % (path, error))
        return damaged


def prepare(session):
    """The first, unkilled run: opens the document and waits until the window list and a draft
    holding the file's text are written, then quits normally."""
    with open(session.document, "w", encoding="utf-8") as handle:
        handle.write(INITIAL_TEXT)
    session.launch(session.document)
    window = session.window(60)
    if window is None:
        fail("the application showed no window (see %s/app.log)" % session.root)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        text, _ = session.draft_text()
        if text == INITIAL_TEXT:
            break
        time.sleep(0.1)
    else:
        fail("no draft with the document's text appeared: %r" % (session.drafts(),))
    time.sleep(1)
    session.quit()
    if session.app.returncode != 0:
        fail("the first run ended with status %d" % session.app.returncode)


def type_until_killed(session, rng, start_text, saved, kill_after):
    """Types random bursts (with a Ctrl+S now and then) until the killer has ended the process.
    Returns the typing log: (time sent, text so far after it) and the saves (time, text)."""
    killed_at = []

    def killer():
        time.sleep(kill_after)
        killed_at.append(time.monotonic())
        session.kill()

    thread = threading.Thread(target=killer)
    started = time.monotonic()
    thread.start()
    typed = [(started, start_text)]
    saves = []
    text = start_text
    window = session.window(max(0.0, kill_after) + 60)
    if window is not None and session.app.poll() is None:
        # The link switches tools once the window is key (at most a second later), and the
        # editor restores the draft as it comes on screen: a key before that would go elsewhere.
        time.sleep(1.3)
        session.focus_editor(window)
        typed = [(time.monotonic(), start_text)]
    while session.app.poll() is None:
        if rng.random() < 0.15:
            sent = time.monotonic()
            session.xdotool("key", "--clearmodifiers", "ctrl+s")
            saves.append((sent, text))
            time.sleep(rng.uniform(0.0, 0.5))
            continue
        burst = "".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 40)))
        session.xdotool("type", "--delay", str(rng.randint(5, 40)), burst)
        text += burst
        typed.append((time.monotonic(), text))
        if rng.random() < 0.3:
            time.sleep(rng.uniform(0.0, 1.5))
    thread.join()
    return killed_at[0] if killed_at else time.monotonic(), typed, saves, window is not None


def check_round(number, session, start_text, saved_texts, typed, saves, killed_at):
    problems = []
    final_text = typed[-1][1]
    draft, drafts = session.draft_text()
    if draft is None:
        problems.append("expected one draft, found %r" % (drafts,))
        draft = start_text
    else:
        if not final_text.startswith(draft) or len(draft) < len(start_text):
            problems.append("the draft is not the restored text plus typing: %r…" % draft[-60:])
        # Everything sent LOSS_BOUND seconds before the kill must be in the draft.
        must_have = start_text
        for sent, text in typed:
            if sent <= killed_at - LOSS_BOUND:
                must_have = text
        if len(draft) < len(must_have):
            problems.append("the draft lost %d characters typed more than %.0f s before the kill"
                            % (len(must_have) - len(draft), LOSS_BOUND))
    with open(session.document, "rb") as handle:
        on_disk = handle.read().decode("utf-8", errors="replace")
    candidates = list(saved_texts) + [text for _, text in saves]
    if on_disk not in candidates:
        problems.append("the saved file holds a text that was never saved (%d bytes)"
                        % len(on_disk))
    else:
        required = [text for sent, text in saves if sent <= killed_at - SAVE_GRACE]
        if required and len(on_disk) < len(required[-1]):
            problems.append("a save made %.1f s before the kill is missing from the file"
                            % (killed_at - [s for s, t in saves if t == required[-1]][-1]))
    problems += ["damaged: " + path for path in session.damaged_state_files()]
    return draft, on_disk, problems


def leftover_temporaries(session):
    """Temporary files of writes a kill interrupted (".<name>.XXXXXX" beside the target)."""
    pattern = re.compile(r"^\..+\.[A-Za-z0-9]{6}$")
    found = [path for path in session.state_files() if pattern.match(os.path.basename(path))]
    found += [os.path.join(session.root, name) for name in os.listdir(session.root)
              if pattern.match(name)]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--display", default=":36")
    parser.add_argument("--binary", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                         "build", "brindlex"))
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    # Where the editor is, as fractions of the window's width and height.
    parser.add_argument("--editor-x", type=float, default=0.35)
    parser.add_argument("--editor-y", type=float, default=0.4)
    args = parser.parse_args()
    args.binary = os.path.abspath(args.binary)
    if not os.access(args.binary, os.X_OK):
        fail("no application at " + args.binary)
    for program in ("Xvfb", "xdotool"):
        if shutil.which(program) is None:
            fail(program + " is missing (scripts/install-deps.sh installs it)")
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    print("seed %d, %d rounds, display %s" % (seed, args.rounds, args.display))

    session = Session(args)
    failures = 0
    try:
        session.start_display()
        prepare(session)
        start_text, _ = session.draft_text()
        saved_texts = [INITIAL_TEXT]
        typed_total = lost_total = 0
        for number in range(1, args.rounds + 1):
            # Now and then during start-up; mostly while typing.
            kill_after = rng.uniform(0.2, 2.5) if rng.random() < 0.15 else rng.uniform(2.5, 12.0)
            # A window opens on its first tool; the link brings the JSON editor to the front.
            session.launch("brindlex://json")
            killed_at, typed, saves, shown = type_until_killed(session, rng, start_text,
                                                               saved_texts, kill_after)
            draft, on_disk, problems = check_round(number, session, start_text, saved_texts,
                                                   typed, saves, killed_at)
            sent = len(typed[-1][1]) - len(start_text)
            kept = len(draft) - len(start_text)
            typed_total += sent
            lost_total += sent - kept
            # From when the first burst the draft misses began (the one before it ended).
            lost_seconds = 0.0
            for (began, _), (_, text) in zip(typed, typed[1:]):
                if len(text) > len(draft):
                    lost_seconds = killed_at - began
                    break
            print("round %2d: killed after %4.1f s%s, typed %3d, kept %3d (lost the last %.1f s),"
                  " %d saves, file %d bytes%s"
                  % (number, kill_after, "" if shown else " (no window yet)", sent, kept,
                     max(0.0, lost_seconds), len(saves), len(on_disk),
                     "" if not problems else ": " + "; ".join(problems)))
            sys.stdout.flush()
            if problems:
                failures += 1
            saved_texts = [on_disk]
            start_text = draft
        print("%d of %d rounds held; typed %d characters, %d lost to kills; %d temporary files"
              " of interrupted writes left" % (args.rounds - failures, args.rounds, typed_total,
                                               lost_total, len(leftover_temporaries(session))))
    finally:
        session.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
