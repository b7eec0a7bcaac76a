#!/usr/bin/env python3
"""Two real Syncthing instances on this machine (loopback only: no discovery, relays, NAT, upgrades or
usage reports) keep two folders in step, and the log engine works in each through the line driver, as
two users' windows would: each follows its folder by itself, as the window's file monitor does.

Scenarios, each in a fresh folder, with both instances started once for all of them: alternating adds,
adds in the same second, the laptop offline with adds, deletions and updates on both sides, a window
closed while the other edits, windows left open with no further save. Every entry added and not
deleted must end up in both logs and both lists, no deleted one may come back, and a window may ask
only about deletions somebody made. Each scenario prints what it expected and what each side holds.

usage: syncthing-pair.py [--losses-only] LOG-DRIVER [SCENARIO...]
--losses-only: only a lost entry (or a list that does not show its log, or a question about what nobody
deleted) fails; deleted entries that come back and logs the windows keep rewriting are told.
Exits 0 when every scenario kept every entry, 1 when one did not (its files, the drivers' logs and
Syncthing's events are kept and their folder named), 77 (skipped) where syncthing is missing."""
import ctypes
import http.client
import json
import os
import queue
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import xml.etree.ElementTree as ET

SKIP = 77
# Syncthing's own delays, as short as it takes them: the file watcher's (whole seconds) and the rescan.
WATCH_DELAY_S = 1
RESCAN_S = 10
EVENTS = ("LocalChangeDetected,RemoteChangeDetected,ItemStarted,ItemFinished,LocalIndexUpdated,"
          "RemoteIndexUpdated,FolderErrors,DeviceConnected,DeviceDisconnected,DevicePaused,DeviceResumed")


def end_with_us():
    # Every process started here ends with this script, even when it is killed (a test's time-out).
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def free_port():
    # Asked of the kernel; Syncthing binds it a moment later, and a start that finds it taken is retried.
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Failure(Exception):
    pass


def wait_for(condition, seconds, what, step=0.2):
    end = time.time() + seconds
    last_error = None
    while time.time() < end:
        try:
            if condition():
                return
        except (OSError, ValueError, KeyError) as error:
            last_error = error
        time.sleep(step)
    raise Failure("timed out after %d s waiting for %s%s" % (seconds, what,
                                                            " (last error: %s)" % last_error if last_error else ""))


class Window:
    """One driver process: a window open on one side's folder."""

    def __init__(self, driver, folder, log_path, book):
        self.book = book
        self.questions = []
        self.replies = queue.Queue()
        self.lock = threading.Lock()
        self.log = open(log_path, "a")
        self.process = subprocess.Popen([driver, os.path.join(folder, "kvl.dat")], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.log, text=True, bufsize=1,
                                        preexec_fn=end_with_us)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            line = line.rstrip("\n")
            if line.startswith("ask\t"):
                # The user knows what was deleted: Yes where every entry asked about was, No (Enter) else.
                asked = line.split("\t")[1:]
                self.questions.append(asked)
                self.write("answer " + ("yes" if set(asked) <= self.book.deleted else "no"))
            else:
                self.replies.put(line)
        self.replies.put(None)

    def write(self, line):
        with self.lock:
            try:
                self.process.stdin.write(line + "\n")
                self.process.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass

    def reply(self, what):
        try:
            line = self.replies.get(timeout=60)
        except queue.Empty:
            raise Failure("the driver did not answer %r within 60 s" % what)
        if line is None:
            raise Failure("the driver ended (exit %s) at %r" % (self.process.wait(), what))
        return line

    def command(self, line):
        self.write(line)
        return self.reply(line)

    def listed(self):
        return self.command("list").split("\t")[1:]

    def close(self):
        """Closes the window as a user does; False where it did not end well (see its log)."""
        try:
            if self.process.poll() is None:
                self.command("quit")
                self.process.stdin.close()
                self.process.wait(timeout=30)
        except (Failure, OSError, subprocess.TimeoutExpired) as failure:
            print("  the window did not close: %s" % failure)
            self.kill()
            return False
        self.log.close()
        if self.process.returncode != 0:
            print("  the window ended with exit %d" % self.process.returncode)
        return self.process.returncode == 0

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


class Instance:
    """One Syncthing instance and the folder it keeps for the current scenario."""

    def __init__(self, name, root):
        self.name = name
        self.root = root
        self.home = os.path.join(root, name + "-home")
        self.process = None
        self.events_log = None
        self.stop_events = threading.Event()
        self.log_changes = 0  # changes of kvl.dat made on this side, as Syncthing saw them
        # Nothing of the user's own Syncthing is touched: its home is this one too. No monitor process
        # (STMONITORED): the instance is the process started here, and ends with this script.
        self.env = dict(os.environ, HOME=self.home, STNOUPGRADE="1", STNORESTART="1", STMONITORED="yes")
        subprocess.run(["syncthing", "generate", "--home=" + self.home, "--no-default-folder"],
                       capture_output=True, text=True, check=True, env=self.env)
        self.device = subprocess.run(["syncthing", "--home=" + self.home, "--device-id"],
                                     capture_output=True, text=True, check=True, env=self.env).stdout.strip()

    def choose_ports(self):
        self.gui_port = free_port()
        self.sync_port = free_port()

    def configure(self, other):
        path = os.path.join(self.home, "config.xml")
        tree = ET.parse(path)
        root = tree.getroot()
        gui = root.find("gui")
        gui.find("address").text = "127.0.0.1:%d" % self.gui_port
        self.api_key = gui.find("apikey").text
        options = root.find("options")
        settings = {"listenAddress": "tcp://127.0.0.1:%d" % self.sync_port, "globalAnnounceEnabled": "false",
                    "localAnnounceEnabled": "false", "relaysEnabled": "false", "natEnabled": "false",
                    "urAccepted": "-1", "autoUpgradeIntervalH": "0", "crashReportingEnabled": "false",
                    "startBrowser": "false", "reconnectionIntervalS": "1", "minHomeDiskFree": "0"}
        for key, value in settings.items():
            options.find(key).text = value
        for device in root.findall("device"):
            if device.get("id") != self.device:
                root.remove(device)
        device = ET.SubElement(root, "device", id=other.device, name=other.name, compression="metadata",
                               introducer="false", skipIntroductionRemovals="false", introducedBy="")
        ET.SubElement(device, "address").text = "tcp://127.0.0.1:%d" % other.sync_port
        ET.SubElement(device, "paused").text = "false"
        tree.write(path)

    def start(self):
        log = open(os.path.join(self.root, self.name + "-syncthing.log"), "a")
        self.process = subprocess.Popen(["syncthing", "serve", "--home=" + self.home, "--no-browser",
                                         "--no-restart", "--logflags=3"], stdout=log, stderr=log, env=self.env,
                                        preexec_fn=end_with_us)

    def answers(self):
        if self.process.poll() is not None:
            raise Failure("syncthing of %s ended (exit %s)" % (self.name, self.process.returncode))
        return self.rest("/rest/system/ping")["ping"] == "pong"

    def rest(self, path, method="GET", body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.gui_port, path), method=method, data=data,
                                         headers={"X-API-Key": self.api_key, "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as response:
            text = response.read()
            return json.loads(text) if text.strip() else None

    def follow_events(self):
        # Syncthing's side of the sequence, for a failed run: what it saw change and what it brought.
        since = 0
        while not self.stop_events.is_set():
            try:
                events = self.rest("/rest/events?timeout=1&since=%d&events=%s" % (since, EVENTS))
            except (OSError, ValueError, http.client.HTTPException):
                time.sleep(0.5)
                continue
            for event in events or []:
                since = max(since, event["id"])
                data = event.get("data") or {}
                if isinstance(data, dict):
                    data = {k: v for k, v in data.items() if k not in ("version", "sequence", "items", "filenames")}
                if event["type"] == "LocalChangeDetected" and data.get("path") == "kvl.dat":
                    self.log_changes += 1
                log = self.events_log
                if log:
                    log.write("%s %s %s\n" % (event["time"][11:23], event["type"], json.dumps(data, sort_keys=True)))
                    log.flush()

    def add_folder(self, folder_id, path, other):
        self.rest("/rest/config/folders", "POST", {
            "id": folder_id, "label": folder_id, "path": path, "type": "sendreceive",
            "devices": [{"deviceID": self.device}, {"deviceID": other.device}],
            "rescanIntervalS": RESCAN_S, "fsWatcherEnabled": True, "fsWatcherDelayS": WATCH_DELAY_S,
            "minDiskFree": {"value": 0, "unit": "%"}})

    def folder_state(self, folder_id):
        status = self.rest("/rest/db/status?folder=" + folder_id)
        return status["state"], status["needTotalItems"]

    def stop(self):
        self.stop_events.set()
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Book:
    """What a scenario expects: entries added and not deleted, and entries deleted (an update's old text)."""

    def __init__(self):
        self.live = []
        self.deleted = set()

    def add(self, window, text):
        self.live.append(text)
        return window.command("add " + text)

    def delete(self, window, text):
        self.live.remove(text)
        self.deleted.add(text)
        return window.command("delete " + text)

    def update(self, window, old, new):
        self.live[self.live.index(old)] = new
        self.deleted.add(old)
        return window.command("update %s\t%s" % (old, new))


def descriptions(folder):
    try:
        with open(os.path.join(folder, "kvl.dat"), "rb") as f:
            text = f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return []
    return [line[len("DESCRIPTION="):].rstrip("\r") for line in text.split("\n") if line.startswith("DESCRIPTION=")]


def log_bytes(folder):
    try:
        with open(os.path.join(folder, "kvl.dat"), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


class Pair:
    """Both instances, started once; a scenario gets a fresh folder on each side and a window in each."""

    def __init__(self, driver, root, losses_only):
        self.driver = driver
        self.losses_only = losses_only
        self.root = root
        self.a = Instance("laptop", root)
        self.b = Instance("desktop", root)
        self.sides = (self.a, self.b)
        self.count = 0

    def start(self):
        for attempt in range(3):
            for side in self.sides:
                side.choose_ports()
            self.a.configure(self.b)
            self.b.configure(self.a)
            for side in self.sides:
                side.start()
            try:
                wait_for(lambda: all(side.answers() for side in self.sides), 60, "both instances to answer")
                wait_for(lambda: self.a.rest("/rest/system/connections")["connections"][self.b.device]["connected"],
                         60, "the two instances to connect on loopback")
                break
            except Failure as failure:
                # A port taken between the choice and the start: choose again.
                print("start %d: %s" % (attempt + 1, failure))
                for side in self.sides:
                    side.stop()
                    side.stop_events.clear()
                if attempt == 2:
                    raise
        for side in self.sides:
            threading.Thread(target=side.follow_events, daemon=True).start()

    def begin(self, name):
        self.count += 1
        self.name = name
        self.folder_id = "kvl%d" % self.count
        self.record = os.path.join(self.root, "%d-%s" % (self.count, name.replace(" ", "-")))
        os.makedirs(self.record)
        self.book = Book()
        self.changes_at_rest = {}
        self.windows = {}
        self.windows_ended_well = True
        self.folders = {}
        for side in self.sides:
            self.folders[side] = os.path.join(self.record, side.name)
            os.makedirs(self.folders[side])
            side.events_log = open(os.path.join(self.record, side.name + "-syncthing-events.log"), "w")
        for side, other in ((self.a, self.b), (self.b, self.a)):
            side.add_folder(self.folder_id, self.folders[side], other)
        wait_for(lambda: all(side.folder_state(self.folder_id) == ("idle", 0) for side in self.sides), 60,
                 "the new folder to be scanned on both sides")
        for side in self.sides:
            self.open(side)
        self.started = time.time()

    def open(self, side):
        self.windows[side] = Window(self.driver, self.folders[side],
                                    os.path.join(self.record, side.name + "-driver.log"), self.book)
        return self.windows[side]

    def close(self, side):
        self.windows_ended_well = self.windows.pop(side).close() and self.windows_ended_well

    def pause(self):
        self.a.rest("/rest/system/pause?device=" + self.b.device, "POST")
        self.b.rest("/rest/system/pause?device=" + self.a.device, "POST")

    def resume(self):
        self.a.rest("/rest/system/resume?device=" + self.b.device, "POST")
        self.b.rest("/rest/system/resume?device=" + self.a.device, "POST")
        wait_for(lambda: self.a.rest("/rest/system/connections")["connections"][self.b.device]["connected"], 60,
                 "the two instances to connect again")

    def in_step(self):
        if self.losses_only:
            # Both logs hold the same entries, whatever the windows and Syncthing still do with them.
            if sorted(descriptions(self.folders[self.a])) != sorted(descriptions(self.folders[self.b])):
                return False
        elif any(side.folder_state(self.folder_id) != ("idle", 0) for side in self.sides) or \
                log_bytes(self.folders[self.a]) != log_bytes(self.folders[self.b]):
            return False
        # The open windows follow their files by themselves: their lists show what the files hold.
        return all(sorted(window.listed()) == sorted(descriptions(self.folders[side]))
                   for side, window in self.windows.items())

    def changes_done(self):
        # From here on the users do nothing: what changes kvl.dat now is the windows following it.
        self.changes_at_rest = {side: side.log_changes for side in self.sides}

    def settle(self, seconds=90):
        """Until Syncthing has nothing left to do, both logs are the same and each list shows its log,
        for a few seconds on end (longer than the file watcher's delay): the time it took, or None."""
        start = time.time()
        calm_since = None
        while time.time() < start + seconds:
            if self.in_step():
                calm_since = calm_since or time.time()
                if time.time() - calm_since >= WATCH_DELAY_S + 2:
                    return calm_since - start
            else:
                calm_since = None
            time.sleep(0.3)
        return None

    def end(self, settled):
        """Prints what the scenario expected and what each side holds; True when nothing was lost."""
        book = self.book
        live = set(book.live)
        took = time.time() - self.started
        print("%s: %d entries expected, %d deleted; %.0f s" % (self.name, len(live), len(book.deleted), took))
        ok = settled is not None
        # What only the strict run fails on: deleted entries back, and logs that never come to rest.
        strict_ok = True
        for side in self.sides:
            logged = descriptions(self.folders[side])
            window = self.windows.get(side)
            listed = window.listed() if window else None
            lost = sorted(live - set(logged))
            back = sorted(book.deleted & set(logged))
            twice = sorted({text for text in logged if logged.count(text) > 1})
            line = "  %-8s log %d of %d" % (side.name, len(live & set(logged)), len(live))
            if listed is not None:
                line += ", list %d of %d" % (len(live & set(listed)), len(live))
            line += "; lost %d, deleted but back %d" % (len(lost), len(back))
            print(line)
            for what, texts in (("lost", lost), ("deleted but back", back), ("twice in the log", twice)):
                if texts:
                    print("    %s: %s" % (what, ", ".join(texts)))
            if listed is not None and sorted(listed) != sorted(logged):
                print("    the list differs from the log: only in the list %s, only in the log %s" %
                      (sorted(set(listed) - set(logged)), sorted(set(logged) - set(listed))))
                ok = False
            copies = sorted(name for name in os.listdir(self.folders[side])
                            if ".sync-conflict-" in name and not name.startswith("."))
            if copies:
                print("    conflict copies left beside the log: %s" % ", ".join(copies))
            ok = ok and not lost and not twice
            strict_ok = strict_ok and not back
        for side, window in list(self.windows.items()):
            for asked in window.questions:
                wrong = sorted(set(asked) - book.deleted)
                nobody = " (nobody deleted %s)" % wrong if wrong else ""
                print("  %s's window asked about deleting %d: %s%s" % (side.name, len(asked), ", ".join(asked), nobody))
                ok = ok and not wrong
        logs = [descriptions(self.folders[side]) for side in self.sides]
        if logs[0] != logs[1] and sorted(logs[0]) == sorted(logs[1]):
            print("  both logs hold the same entries in a different order")
        at_rest = self.changes_at_rest
        rewrites = ", ".join("%s %d" % (side.name, side.log_changes - at_rest.get(side, side.log_changes))
                             for side in self.sides)
        print("  kvl.dat rewritten after the users' last change: %s" % rewrites)
        if settled is None:
            print("  the two sides did not come into step")
        else:
            print("  in step %.1f s after the last change" % settled)
        if self.losses_only and not strict_ok:
            print("  (deleted entries back: told, not failed, as only losses fail this run)")
        ok = ok and (strict_ok or self.losses_only)
        for side in list(self.windows):
            self.close(side)
        ok = ok and self.windows_ended_well
        for side in self.sides:
            try:
                side.rest("/rest/config/folders/" + self.folder_id, "DELETE")
            except (OSError, ValueError) as error:
                print("  could not remove the folder from %s's syncthing: %s" % (side.name, error))
            side.events_log.close()
            side.events_log = None
        print("  %s" % ("every entry kept" if ok else "FAILED: files and logs in " + self.record), flush=True)
        return ok

    def stop(self):
        for window in getattr(self, "windows", {}).values():
            window.kill()
        for side in self.sides:
            side.stop()


def seed(pair, count):
    """Entries both sides already share, before the scenario's own changes."""
    for i in range(count):
        pair.book.add(pair.windows[pair.a], "earlier %d" % i)
    if pair.settle() is None:
        raise Failure("the earlier entries did not come into step")


def alternating_adds(pair):
    # Each side adds after the other's entry shows in its list; the list follows without a save.
    delays = []
    for i in range(4):
        for writer, reader in ((pair.a, pair.b), (pair.b, pair.a)):
            text = "alternating %s %d" % (writer.name, i)
            pair.book.add(pair.windows[writer], text)
            start = time.time()
            wait_for(lambda: text in pair.windows[reader].listed(), 60, text + " in the other window's list")
            delays.append(time.time() - start)
    print("  the other window's list shows an entry after %.1f s at most, %.1f s on average" %
          (max(delays), sum(delays) / len(delays)))


def same_second(pair):
    for i in range(10):
        window_a, window_b = pair.windows[pair.a], pair.windows[pair.b]
        pair.book.live += ["same second laptop %d" % i, "same second desktop %d" % i]
        window_a.write("add same second laptop %d" % i)
        window_b.write("add same second desktop %d" % i)
        window_a.reply("add")
        window_b.reply("add")
        time.sleep(0.6)


def laptop_offline(pair):
    seed(pair, 8)
    a, b = pair.windows[pair.a], pair.windows[pair.b]
    pair.pause()
    for i in range(10):
        pair.book.add(a, "offline laptop %d" % i)
        pair.book.add(b, "offline desktop %d" % i)
    pair.book.delete(a, "earlier 0")
    pair.book.delete(a, "earlier 1")
    pair.book.update(a, "earlier 2", "earlier 2 (updated on the laptop)")
    pair.book.delete(b, "earlier 3")
    pair.book.update(b, "earlier 4", "earlier 4 (updated on the desktop)")
    time.sleep(WATCH_DELAY_S + 1)
    pair.resume()


def closed_window(pair):
    seed(pair, 6)
    pair.close(pair.b)
    a = pair.windows[pair.a]
    for i in range(3):
        pair.book.add(a, "while closed %d" % i)
    pair.book.delete(a, "earlier 1")
    pair.book.update(a, "earlier 2", "earlier 2 (updated while closed)")
    if pair.settle() is None:
        raise Failure("the laptop's changes did not reach the closed window's folder")
    b = pair.open(pair.b)
    pair.book.add(b, "after opening again")


def open_windows(pair):
    # Both windows add, then nobody does anything: the lists must follow the files by themselves.
    a, b = pair.windows[pair.a], pair.windows[pair.b]
    for i in range(13):
        pair.book.add(a, "open laptop %d" % i)
        pair.book.add(b, "open desktop %d" % i)
        time.sleep(0.1)
    pair.changes_done()
    start = time.time()
    expected = set(pair.book.live)
    try:
        wait_for(lambda: set(a.listed()) >= expected and set(b.listed()) >= expected, 60,
                 "both lists to show all %d entries" % len(expected), step=0.3)
        print("  both lists show every entry %.1f s after the last add" % (time.time() - start))
    except Failure as failure:
        print("  " + str(failure))


SCENARIOS = {
    "alternating adds": alternating_adds,
    "adds in the same second": same_second,
    "laptop offline": laptop_offline,
    "window closed while the other edits": closed_window,
    "windows left open": open_windows,
}


def main():
    args = sys.argv[1:]
    losses_only = "--losses-only" in args
    args = [arg for arg in args if arg != "--losses-only"]
    if not args:
        print(__doc__.strip().split("\n\n")[-1])
        return 2
    driver = os.path.abspath(args[0])
    chosen = args[1:] or list(SCENARIOS)
    unknown = [name for name in chosen if name not in SCENARIOS]
    if unknown:
        print("no such scenario: %s (there are: %s)" % (", ".join(unknown), ", ".join(SCENARIOS)))
        return 2
    if shutil.which("syncthing") is None:
        print("syncthing is not installed: skipped")
        return SKIP
    if not os.access(driver, os.X_OK):
        print("no driver at " + driver)
        return 2
    # A stop asked for (Ctrl+C, a time-out's SIGTERM) still stops both instances and keeps the files.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    root = tempfile.mkdtemp(prefix="vantrell-syncthing-")
    pair = Pair(driver, root, losses_only)
    results = []
    began = time.time()
    try:
        pair.start()
        for name in chosen:
            pair.begin(name)
            try:
                SCENARIOS[name](pair)
                if not pair.changes_at_rest:
                    pair.changes_done()
                settled = pair.settle()
            except Failure as failure:
                print("%s: %s" % (name, failure))
                settled = None
            results.append((name, pair.end(settled)))
    except Failure as failure:
        print("the pair could not run: %s" % failure)
        return 1
    finally:
        pair.stop()
        failed = [name for name, ok in results if not ok]
        if failed or os.environ.get("VANTRELL_KEEP_SYNC_FOLDERS"):
            print("folders, drivers' logs and Syncthing's logs kept in " + root)
        else:
            shutil.rmtree(root, ignore_errors=True)
    print("%d passed, %d failed (%.0f s)" % (len(results) - len(failed), len(failed), time.time() - began))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
