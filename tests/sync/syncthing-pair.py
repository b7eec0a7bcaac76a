#!/usr/bin/env python3
"""Two real Syncthing instances on this machine (loopback only: no discovery, relays, NAT or usage
reports) keep two folders in step, and the log engine works in each through the line driver, as two
users' windows would. Scenarios: alternating adds, adds in the same second, one side offline with
adds, deletions and updates on both sides, a window closed while the other edits. Every entry added
and not deleted must end up in both logs and lists, and no deleted one may come back. Exits 77 (skipped) where syncthing cannot run."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request
import xml.etree.ElementTree as ET

SKIP = 77
FOLDER_ID = "kvl"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Side:
    def __init__(self, name, root, driver):
        self.name = name
        self.home = os.path.join(root, name + "-home")
        self.folder = os.path.join(root, name)
        self.driver_path = driver
        self.gui_port = free_port()
        self.sync_port = free_port()
        os.makedirs(os.path.join(self.folder, ".stfolder"))
        out = subprocess.run(["syncthing", "generate", "--home=" + self.home, "--no-default-folder"],
                             capture_output=True, text=True, check=True).stdout
        self.device = subprocess.run(["syncthing", "--home=" + self.home, "--device-id"],
                                     capture_output=True, text=True, check=True).stdout.strip()
        self.process = None
        self.window = None
        self.asked = 0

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
                    "startBrowser": "false", "reconnectionIntervalS": "1"}
        for key, value in settings.items():
            options.find(key).text = value
        options.find("minHomeDiskFree").text = "0"
        device = ET.SubElement(root, "device", id=other.device, name=other.name, compression="metadata",
                               introducer="false", skipIntroductionRemovals="false", introducedBy="")
        ET.SubElement(device, "address").text = "tcp://127.0.0.1:%d" % other.sync_port
        ET.SubElement(device, "paused").text = "false"
        folder = ET.SubElement(root, "folder", id=FOLDER_ID, label=FOLDER_ID, path=self.folder, type="sendreceive",
                               rescanIntervalS="5", fsWatcherEnabled="true", fsWatcherDelayS="1",
                               ignorePerms="false", autoNormalize="true")
        for device_id in (self.device, other.device):
            ET.SubElement(folder, "device", id=device_id, introducedBy="")
        ET.SubElement(folder, "minDiskFree", unit="%").text = "0"
        # Elements after <defaults> are still read; Syncthing rewrites the file in its own order.
        tree.write(path)

    def start(self):
        log = open(os.path.join(self.home, "syncthing.log"), "w")
        env = dict(os.environ, STNOUPGRADE="1", STNORESTART="1")
        self.process = subprocess.Popen(["syncthing", "serve", "--home=" + self.home, "--no-browser",
                                         "--no-restart", "--logflags=0"], stdout=log, stderr=log, env=env)

    def rest(self, path, method="GET"):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.gui_port, path), method=method,
                                         headers={"X-API-Key": self.api_key})
        with urllib.request.urlopen(request, timeout=5) as response:
            body = response.read()
            return json.loads(body) if body else None

    def open_window(self):
        self.window = subprocess.Popen([self.driver_path, os.path.join(self.folder, "kvl.dat")], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True, bufsize=1)

    def close_window(self):
        self.window.stdin.write("quit\n")
        self.window.stdin.close()
        self.window.wait(timeout=30)
        self.window = None

    def send(self, command):
        self.window.stdin.write(command + "\n")

    def answer(self):
        line = self.window.stdout.readline().strip()
        # Entries the window would ask the user to let go: the deletions it believes the other side made.
        fields = dict(field.split("=") for field in line.split() if "=" in field)
        self.asked += int(fields.get("ask", 0))
        if int(fields.get("out", 0)) or int(fields.get("ask", 0)):
            print("  %s's window: %s" % (self.name, line))
        return line

    def command(self, command):
        self.send(command)
        return self.answer()

    def listed(self):
        self.send("list")
        rows = []
        while True:
            line = self.window.stdout.readline().rstrip("\n")
            if line == ".":
                return rows
            rows.append(line)

    def logged(self):
        try:
            with open(os.path.join(self.folder, "kvl.dat"), "rb") as f:
                text = f.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return []
        return [line[len("DESCRIPTION="):].rstrip("\r") for line in text.split("\n") if line.startswith("DESCRIPTION=")]

    def log_bytes(self):
        try:
            with open(os.path.join(self.folder, "kvl.dat"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def stop(self):
        if self.window:
            self.window.kill()
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()


def wait_for(condition, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        try:
            if condition():
                return True
        except (OSError, ValueError):
            pass
        time.sleep(0.3)
    print("timed out waiting for " + what)
    return False


def settle(a, b, seconds=60):
    """The windows follow their files (a cycle every half second, as the file monitor would start),
    until both logs are the same and Syncthing has nothing left to do, for two seconds on end."""
    end = time.time() + seconds
    calm_since = None
    while time.time() < end:
        for side in (a, b):
            if side.window:
                side.command("cycle")
        idle = all(s.rest("/rest/db/status?folder=" + FOLDER_ID)["state"] == "idle" and
                   s.rest("/rest/db/status?folder=" + FOLDER_ID)["needTotalItems"] == 0 for s in (a, b))
        same = a.log_bytes() == b.log_bytes()
        if idle and same:
            calm_since = calm_since or time.time()
            if time.time() - calm_since >= 2:
                return True
        else:
            calm_since = None
        time.sleep(0.5)
    return False


class Book:
    """What each scenario expects: entries added and not deleted, and entries deleted."""

    def __init__(self):
        self.live = set()
        self.deleted = set()
        self.deletions_in_scenario = 0

    def add(self, side, text):
        side.send("add " + text)
        self.live.add(text)

    def delete(self, side, text):
        side.send("delete " + text)
        self.live.discard(text)
        self.deleted.add(text)
        self.deletions_in_scenario += 1

    def update(self, side, old, new):
        side.send("update %s\t%s" % (old, new))
        self.live.discard(old)
        self.deleted.add(old)
        self.live.add(new)
        self.deletions_in_scenario += 1


def report(name, book, a, b, settled):
    failed = not settled
    print("%s: %d expected" % (name, len(book.live)))
    for side in (a, b):
        logged = set(side.logged())
        listed = set(side.listed()) if side.window else logged
        lost = sorted(book.live - logged)
        back = sorted(book.deleted & logged)
        print("  %s: %d in the log, %d in the list, lost %d %s, deleted but back %d %s" %
              (side.name, len(book.live & logged), len(book.live & listed), len(lost), lost[:5], len(back), back[:5]))
        failed = failed or bool(lost) or bool(back) or bool(book.live - listed)
    # A window may ask about the deletions the other side made, never about more.
    for side in (a, b):
        if side.asked > book.deletions_in_scenario:
            print("  %s's window asked about %d deletions; %d were made" %
                  (side.name, side.asked, book.deletions_in_scenario))
            failed = True
        side.asked = 0
    book.deletions_in_scenario = 0
    if not settled:
        print("  the two sides did not settle")
    return not failed


def main():
    if len(sys.argv) != 2:
        print("usage: syncthing-pair.py LOG-DRIVER")
        return 2
    if shutil.which("syncthing") is None:
        print("syncthing is not installed: skipped")
        return SKIP
    root = tempfile.mkdtemp(prefix="vantrell-syncthing-")
    a = b = None
    try:
        a = Side("laptop", root, sys.argv[1])
        b = Side("desktop", root, sys.argv[1])
        a.configure(b)
        b.configure(a)
        a.start()
        b.start()
        if not wait_for(lambda: a.rest("/rest/system/connections")["connections"][b.device]["connected"], 60,
                        "the two instances to connect"):
            print("syncthing could not connect on loopback: skipped")
            return SKIP
        a.open_window()
        b.open_window()
        ok = True
        book = Book()

        # Alternating adds, each side waiting for the other's: how soon the other window's list shows
        # the entry, with that window following its file and making no change of its own.
        delays = []
        for i in range(4):
            for writer, reader in ((a, b), (b, a)):
                text = "alternating %s %d" % (writer.name, i)
                book.add(writer, text)
                writer.answer()
                start = time.time()
                shown = wait_for(lambda: reader.command("cycle") and text in reader.listed(), 60,
                                 text + " in the other list")
                delays.append(time.time() - start)
                ok = shown and ok
        print("the other window shows an entry after %.1f s at most (%.1f s on average)" %
              (max(delays), sum(delays) / len(delays)))
        ok = report("alternating adds", book, a, b, settle(a, b)) and ok

        # Adds in the same second on both sides.
        for i in range(6):
            book.add(a, "same second laptop %d" % i)
            book.add(b, "same second desktop %d" % i)
            a.answer()
            b.answer()
            time.sleep(0.3)
        ok = report("adds in the same second", book, a, b, settle(a, b)) and ok

        # The laptop offline: adds, deletions and updates on both sides.
        a.rest("/rest/system/pause?device=" + b.device, "POST")
        b.rest("/rest/system/pause?device=" + a.device, "POST")
        # Deleted and updated: entries both windows show, so that an entry already lost is not counted twice.
        earlier = sorted(book.live & set(a.listed()) & set(b.listed()))
        for i in range(10):
            book.add(a, "offline laptop %d" % i)
            a.answer()
            book.add(b, "offline desktop %d" % i)
            b.answer()
        for text in earlier[:2]:
            book.delete(a, text)
            a.answer()
        book.update(b, earlier[2], earlier[2] + " (updated)")
        b.answer()
        book.delete(b, earlier[3])
        b.answer()
        book.update(a, earlier[4], earlier[4] + " (updated)")
        a.answer()
        a.rest("/rest/system/resume?device=" + b.device, "POST")
        b.rest("/rest/system/resume?device=" + a.device, "POST")
        ok = report("laptop offline", book, a, b, settle(a, b, 90)) and ok

        # A window closed while the other side edits; it opens again later.
        b.close_window()
        for i in range(3):
            book.add(a, "while closed %d" % i)
            a.answer()
        settle(a, b)
        b.open_window()
        ok = report("window closed while the other edits", book, a, b, settle(a, b)) and ok
        return 0 if ok else 1
    finally:
        for side in (a, b):
            if side:
                side.stop()
        if os.environ.get("VANTRELL_KEEP_SYNC_FOLDERS"):
            print("folders kept in " + root)
        else:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
