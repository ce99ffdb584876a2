#!/usr/bin/python3
"""Start-up, response, shutdown and memory figures for Zentrova, against
Debian's Chromium in --app mode on the same fake Twitch (loopback only).

Usage:
    python3 bench/bench.py [--runs N] [--binary PATH] [--ids K]
                           [--only both|program|chromium] [--warmup W]
                           [--idle SECONDS] [--no-page-window] [--keep-temp]
                           [--verbose]
    python3 bench/bench.py --playback [MODES] [--pairs N] [--env K=V]...
                           [--variant NAME:K=V[;K=V]]...
    python3 bench/bench.py --long-playback [MINUTES]
    python3 bench/bench.py --windows [--runs N]

Figures (medians over N runs, program and Chromium runs alternating):
  (a) launch -> first "GET / " of the home page at the fake server
  (b) Return key sent -> request of /<ID>/clips?filter=clips&range=all
      (K IDs per launch, typed into the program's entry box)
  (c) close request (wmctrl -c) -> process exit, and processes of the
      program's tree still alive afterwards
  (d) sum of Pss over the whole process tree, idle on the home page;
      Pss drops when other processes map the same libraries (other engine
      instances running at the same time), so the runs where that happened
      are flagged, and the tree's resident pages counted once are printed
      beside it
  (e) as (c), in a run of its own, with a page window open that the main
      window's page opened with window.open on the same site (so the two
      pages share one renderer); --no-page-window skips it
(a) and (d) are also taken for Chromium, and the ratios printed.
(b) sends Return through libxdo, timestamped right before the key goes out;
(c) is timed from the start of `wmctrl -c`, its own run time included.

Playback and window figures (each selected by its flag, on bench_site.py:
the same fake Twitch plus the pages and the clip they need; program starts
and Chromium --app starts alternate, both windows resized to --window-size):
  --playback [mp4|mse|mp4,mse] --pairs N
      a 1080p60 H.264 High + AAC clip (30 s, ~6 Mbit/s; ffmpeg's testsrc2
      and a tone, made once into --media-dir) plays muted and looping in a
      <video> that fills the page: as a file (mp4), or cut into 2 s fMP4
      segments that the page's own small player fetches and appends
      through Media Source Extensions, 10 s ahead of the playhead (mse).
      After --warm s of playing, over --measure s: frames shown per second
      and the share dropped (the page's getVideoPlaybackQuality(), reported
      to the site every 250 ms), and CPU seconds per second of the whole
      process tree (utime + stime from /proc, sampled every second) and per
      process kind (the started process is the browser process; the rest by
      their --type=: renderer, gpu, utility, zygote; a multi-threaded
      "zygote" is a renderer Qt's engine forked from it). The load average
      is printed beside each figure.
  --long-playback [MINUTES]   (default 30)
      the program plays the clip for MINUTES; the Pss of its tree every
      --long-every minutes (5), with the frames since the line before.
  --windows  (--runs N)
      launch -> window shown (the window manager's frame mapped, from the X
      server's MapNotify, read by a thread blocked on its own connection),
      launch -> home page asked for, close request -> exit plain, with a
      page window open and with a download in progress (a slow 50 MB one);
      second start -> its window shown; and the longest stall of a second
      window while the first closes, plain and with the first window's
      renderer stopped (SIGSTOP). For the stall, both windows show a page
      that reports every keydown to the site and ticks every 100 ms; the
      first window's renderer is the one whose stop ends that page's ticks.
      Keys go to the second window's page every 10 ms (XTEST through libxdo)
      from 0.5 s before the close request (wmctrl -c) to --stall-span s
      after it; a key reaches the page only through the GUI thread, so the
      longest time from a key sent to its report at the site is the longest
      stall. Chromium's second window shows another site, since recent
      Chromium shares one renderer among same-site windows.
  --env KEY=VALUE (repeat) sets the program's environment in every run
  (QTWEBENGINE_CHROMIUM_FLAGS is added to the bench's own flags), and
  --variant NAME:KEY=VALUE[;KEY=VALUE] (repeat) adds a program configuration
  measured in the same run, e.g. levers such as QT_QUICK_BACKEND=software,
  QT_XCB_GL_INTEGRATION=none or QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu.
  A configuration that fails (a crash at start) is reported and the run
  goes on.

Needs Debian packages: xvfb openbox xdotool wmctrl chromium openssl
(and ffmpeg for the playback figures).
Without $DISPLAY it runs its own Xvfb and openbox (wmctrl -c needs a
window manager). Each run gets a fresh copy of the binary (the program
keeps its settings beside its executable), and fresh HOME/XDG folders,
so the engine profile starts cold, like Chromium's fresh --user-data-dir.
"""

import argparse
import array
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAKE = os.path.join(REPO, "tests", "support", "fake_twitch.py")
SITE = os.path.join(REPO, "bench", "bench_site.py")
CLIPS_QUERY = "/clips?filter=clips&range=all"
WINDOW_TITLE = "Zentrova"
# Debian's interpreter, which the fake server is written for.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

TOOLS = [  # (command, Debian package)
    ("xdotool", "xdotool"),
    ("wmctrl", "wmctrl"),
    ("openssl", "openssl"),
]
DISPLAY_TOOLS = [("Xvfb", "xvfb"), ("openbox", "openbox")]

VERBOSE = False
_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


class BenchError(Exception):
    pass


def log(msg):
    if VERBOSE:
        print("  [%7.3f] %s" % (time.monotonic() % 1000, msg), flush=True)


def die_with_parent():
    # preexec_fn: helpers must not outlive a bench that is killed hard.
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


# ---------------------------------------------------------------- /proc

def proc_table():
    """pid -> (ppid, starttime, state, comm) for every process."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, "rb") as f:
                data = f.read().decode("utf-8", "replace")
        except OSError:
            continue
        lpar, rpar = data.find("("), data.rfind(")")
        if lpar < 0 or rpar < 0:
            continue
        comm = data[lpar + 1:rpar]
        rest = data[rpar + 2:].split()
        # rest[0] state, rest[1] ppid, rest[19] starttime
        try:
            table[int(name)] = (int(rest[1]), int(rest[19]), rest[0], comm)
        except (IndexError, ValueError):
            continue
    return table


def descendants(roots, table):
    children = {}
    for pid, (ppid, _s, _st, _c) in table.items():
        children.setdefault(ppid, []).append(pid)
    out, todo = set(), list(roots)
    while todo:
        p = todo.pop()
        if p in out or p not in table:
            continue
        out.add(p)
        todo.extend(children.get(p, []))
    return out


def environ_has(pid, token):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            return token in f.read()
    except OSError:
        return False


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


PAGE = os.sysconf("SC_PAGE_SIZE")


def resident_pfns(pid, out):
    """Adds the physical frame numbers of pid's resident pages to out.
    Needs root (pagemap hides PFNs otherwise); returns False then."""
    ranges = []
    try:
        with open("/proc/%d/smaps" % pid) as f:
            start = end = None
            for line in f:
                head = line.split(None, 1)[0]
                if "-" in head and not head.endswith(":"):
                    a, b = head.split("-")
                    start, end = int(a, 16), int(b, 16)
                elif head == "Rss:" and start is not None \
                        and int(line.split()[1]) > 0:
                    ranges.append((start, end))
        with open("/proc/%d/pagemap" % pid, "rb") as pm:
            for start, end in ranges:
                pm.seek(start // PAGE * 8)
                data = pm.read((end - start) // PAGE * 8)
                entries = array.array("Q")
                entries.frombytes(data[:len(data) // 8 * 8])
                found = [e & PFN_MASK for e in entries if e & PRESENT]
                if found and not any(found):
                    return False
                out.update(found)
    except (OSError, ValueError):
        pass
    return True


PRESENT = 1 << 63
PFN_MASK = (1 << 55) - 1


def sharers(lib, exclude):
    """Processes outside `exclude` that map a file whose path holds `lib`.
    They take a share of its pages, which lowers our Pss."""
    n = 0
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) in exclude:
            continue
        try:
            with open("/proc/%s/maps" % name, "rb") as f:
                if lib in f.read():
                    n += 1
        except OSError:
            continue
    return n


class Tree:
    """The process tree of one run: descendants of its root via PPid, plus
    orphans re-parented to us (we are a child subreaper), plus anything
    carrying the run's environment token."""

    def __init__(self, root_pid, token, helpers):
        self.root = root_pid
        self.token = token.encode()
        self.helpers = helpers  # pids (with descendants) not of this run
        self.seen = {}  # pid -> (starttime, comm)

    def current(self, with_env=True):
        table = proc_table()
        me = os.getpid()
        helper_set = descendants(self.helpers, table)
        roots = [self.root] + [p for p, v in table.items()
                               if v[0] == me and p not in helper_set]
        pids = descendants(roots, table) - helper_set
        if with_env:
            for p in table:
                if p not in pids and p != me and p not in helper_set \
                        and environ_has(p, self.token):
                    pids.add(p)
        live = {p: table[p] for p in pids if p in table}
        for p, (_pp, start, _st, comm) in live.items():
            self.seen[p] = (start, comm)
        return live

    def alive_seen(self):
        """Processes ever seen in this tree that still exist (not zombies)."""
        table = proc_table()
        left = []
        for p, (start, comm) in self.seen.items():
            v = table.get(p)
            if v and v[1] == start and v[2] not in ("Z", "X"):
                left.append((p, comm))
        return left


def reap_orphans(exclude):
    """Reap zombie children that are not managed by a Popen object."""
    me = os.getpid()
    for p, (ppid, _s, state, _c) in proc_table().items():
        if ppid == me and state == "Z" and p not in exclude:
            try:
                os.waitpid(p, os.WNOHANG)
            except ChildProcessError:
                pass


def kill_pids(pids, exclude):
    for p in pids:
        try:
            os.kill(p, signal.SIGKILL)
        except ProcessLookupError:
            pass
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        reap_orphans(exclude)
        table = proc_table()
        if not any(p in table and table[p][2] not in ("Z", "X") for p in pids):
            break
        time.sleep(0.05)
    reap_orphans(exclude)


# ---------------------------------------------------------------- fake server

class FakeServer:
    def __init__(self, workdir, script=FAKE, extra=()):
        self.lines = []  # (monotonic time read, line)
        self.cond = threading.Condition()
        self.errlog = open(os.path.join(workdir, "fake_twitch.err"), "wb")
        self.proc = subprocess.Popen(
            [PYTHON, script, "--workdir", workdir] + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.errlog,
            preexec_fn=die_with_parent)
        threading.Thread(target=self._reader, daemon=True).start()
        first = self.wait_for(lambda l: l.startswith("READY "), 0, 60)
        if first is None:
            raise BenchError("fake server did not start (see %s)" % self.errlog.name)
        _, self.tport, self.oport = first[1].split()
        log("fake server READY %s %s" % (self.tport, self.oport))

    def _reader(self):
        for raw in self.proc.stdout:
            t = time.monotonic()
            line = raw.decode("iso-8859-1").rstrip("\n")
            with self.cond:
                self.lines.append((t, line))
                self.cond.notify_all()

    def mark(self):
        with self.cond:
            return len(self.lines)

    def since(self, start):
        with self.cond:
            return list(self.lines[start:])

    def wait_for(self, pred, start, timeout):
        """First (time, line) at index >= start matching pred, or None."""
        deadline = time.monotonic() + timeout
        i = start
        with self.cond:
            while True:
                while i < len(self.lines):
                    if pred(self.lines[i][1]):
                        return self.lines[i]
                    i += 1
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    return None
                self.cond.wait(left)

    def rules(self):
        return "MAP www.twitch.tv 127.0.0.1:%s,MAP * 127.0.0.1:%s" % (
            self.tport, self.oport)

    def stop(self):
        try:
            self.proc.stdin.close()
            self.proc.wait(5)
        except Exception:
            self.proc.kill()
            self.proc.wait()
        self.errlog.close()


def is_twitch_get(path):
    want = "GET %s HTTP/" % path

    def pred(line):
        parts = line.split(" ", 3)
        return (len(parts) == 4 and parts[0] == "REQ" and parts[1] == "twitch"
                and parts[3].startswith(want))
    return pred


# ---------------------------------------------------------------- display

class Display:
    def __init__(self, workdir):
        self.procs = []
        self.own = "DISPLAY" not in os.environ or not os.environ["DISPLAY"]
        if self.own:
            n = 90
            while os.path.exists("/tmp/.X%d-lock" % n) or \
                    os.path.exists("/tmp/.X11-unix/X%d" % n):
                n += 1
            self.name = ":%d" % n
            xlog = open(os.path.join(workdir, "xvfb.log"), "wb")
            self.procs.append(subprocess.Popen(
                ["Xvfb", self.name, "-screen", "0", "1600x1000x24", "-noreset",
                 "-nolisten", "tcp"], stdin=subprocess.DEVNULL, stdout=xlog,
                stderr=subprocess.STDOUT, preexec_fn=die_with_parent))
            os.environ["DISPLAY"] = self.name
            self._wait(lambda: run_ok(["xdotool", "getdisplaygeometry"]),
                       15, "Xvfb did not start (see %s)" % xlog.name)
            olog = open(os.path.join(workdir, "openbox.log"), "wb")
            self.procs.append(subprocess.Popen(
                ["openbox"], stdin=subprocess.DEVNULL, stdout=olog,
                stderr=subprocess.STDOUT, preexec_fn=die_with_parent))
        else:
            self.name = os.environ["DISPLAY"]
        self._wait(lambda: run_ok(["wmctrl", "-m"]), 15,
                   "no window manager on display %s (wmctrl -c needs one; "
                   "start openbox, or unset DISPLAY to let the bench run its own "
                   "Xvfb and openbox)" % self.name)

    @staticmethod
    def _wait(fn, timeout, err):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if fn():
                return
            time.sleep(0.1)
        raise BenchError(err)

    def pids(self):
        return [p.pid for p in self.procs]

    def stop(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def run_ok(cmd, timeout=10):
    try:
        return subprocess.run(cmd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode == 0
    except (subprocess.TimeoutExpired, OSError):
        return False


def run_out(cmd, timeout=10):
    try:
        r = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise BenchError("timed out after %ss: %s" % (timeout, " ".join(cmd)))
    if r.returncode != 0:
        raise BenchError("%s failed: %s" % (" ".join(cmd),
                                            r.stderr.decode(errors="replace").strip()))
    return r.stdout.decode(errors="replace")


class KeySender:
    """Sends the timed Return through libxdo (xdotool's own library), so the
    timestamp is taken right before the key goes out; spawning the xdotool
    command costs ~20 ms, which would swamp a 30 ms figure."""

    def __init__(self):
        self.xdo = None
        path = ctypes.util.find_library("xdo") or "libxdo.so.3"
        try:
            self.lib = ctypes.CDLL(path)
            self.lib.xdo_new.restype = ctypes.c_void_p
            self.lib.xdo_new.argtypes = [ctypes.c_char_p]
            self.lib.xdo_send_keysequence_window.argtypes = [
                ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p, ctypes.c_uint]
            self.lib.xdo_free.argtypes = [ctypes.c_void_p]
            self.xdo = self.lib.xdo_new(os.environ["DISPLAY"].encode())
        except (OSError, AttributeError):
            self.xdo = None
        self.method = "libxdo" if self.xdo else "xdotool key (includes its start-up)"

    def send_return(self):
        """Returns the monotonic time right before the key is sent."""
        return self.send_key("Return")

    def send_key(self, name):
        """Sends one key to the focused window; returns the monotonic time
        right before it went out."""
        if self.xdo:
            t = time.monotonic()
            self.lib.xdo_send_keysequence_window(self.xdo, 0, name.encode(), 0)
            return t
        t = time.monotonic()
        subprocess.run(["xdotool", "key", "--delay", "0", name], timeout=10)
        return t

    def close(self):
        if self.xdo:
            self.lib.xdo_free(self.xdo)
            self.xdo = None


# ---------------------------------------------------------------- runs

def snapshot_binary(path, tmp):
    """One copy taken at the start: every run measures the same build, even
    if the binary is rebuilt meanwhile (a half-linked file is not executable
    yet, so wait until it is and its size holds still)."""
    deadline = time.monotonic() + 120
    while True:
        try:
            st1 = os.stat(path)
            time.sleep(1.0)
            st2 = os.stat(path)
            if (st1.st_size, st1.st_mtime_ns) == (st2.st_size, st2.st_mtime_ns) \
                    and st2.st_mode & 0o111 and st2.st_size > 0:
                dst = os.path.join(tmp, "snapshot", os.path.basename(path))
                os.makedirs(os.path.dirname(dst))
                shutil.copy2(path, dst)
                if os.stat(dst).st_size == st2.st_size:
                    return dst
                shutil.rmtree(os.path.dirname(dst))
        except OSError:
            pass
        if time.monotonic() > deadline:
            raise BenchError("%s kept changing or vanished (being rebuilt?)" % path)


def fresh_env(rundir, token, extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("QTWEBENGINE_") and not k.startswith("XDG_")}
    home = os.path.join(rundir, "home")
    for sub in ("", ".config", ".cache", ".local/share", "runtime"):
        os.makedirs(os.path.join(home, sub), mode=0o700, exist_ok=True)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "ZENTROVA_BENCH_TOKEN": token,
    })
    env.update(extra)
    return env


class Launch:
    def __init__(self, argv, env, rundir, helpers, token):
        self.log = open(os.path.join(rundir, "output.log"), "wb")
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, cwd=rundir,
                                     stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT,
                                     preexec_fn=die_with_parent)
        self.pidfd = os.pidfd_open(self.proc.pid) if hasattr(os, "pidfd_open") else None
        self.tree = Tree(self.proc.pid, token, helpers)

    def tail(self, n=15):
        self.log.flush()
        try:
            with open(self.log.name, "rb") as f:
                lines = f.read().decode(errors="replace").splitlines()
            return "\n".join("    | " + l for l in lines[-n:])
        except OSError:
            return ""

    def wait_exit(self, timeout):
        """Monotonic time the root process exited, or None on timeout."""
        if self.pidfd is not None:
            r, _, _ = select.select([self.pidfd], [], [], timeout)
            if not r:
                return None
            t = time.monotonic()
            self.proc.wait()
            return t
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return time.monotonic()
            time.sleep(0.001)
        return None

    def finish(self, managed):
        """Kill whatever of the tree is left; returns what was left."""
        left = self.tree.alive_seen()
        live = self.tree.current()
        pids = set(p for p, _ in left) | set(live)
        if self.proc.poll() is None:
            pids.add(self.proc.pid)
        kill_pids(sorted(pids), managed)
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            pass
        if self.pidfd is not None:
            os.close(self.pidfd)
            self.pidfd = None
        self.log.close()
        return pids


def measure_memory(launch, res, lib):
    live = launch.tree.current()
    pss = 0
    parts = []
    for p, v in sorted(live.items()):
        if v[2] in ("Z", "X"):
            continue
        a = pss_kib(p)
        pss += a
        parts.append("%d %s %d KiB" % (p, v[3], a))
    log("tree: " + ", ".join(parts))
    res["d"], res["nproc"] = pss, len(parts)
    res["sharers"] = sharers(lib, set(live))
    # Pss shrinks when processes outside the tree map the same libraries
    # (other engine instances, say); this figure does not: every resident
    # page of the tree counted once.
    pfns = set()
    ok = all([resident_pfns(p, pfns) for p, v in live.items()
              if v[2] not in ("Z", "X")])
    res["uniq"] = len(pfns) * PAGE // 1024 if ok and pfns else None


def program_start(args, server, display, tmp, idx):
    """A fresh copy of the program, started; returns (rundir, launch, managed,
    the time its home page was asked for)."""
    rundir = tempfile.mkdtemp(prefix="program-%02d-" % idx, dir=tmp)
    exe = os.path.join(rundir, "bin", os.path.basename(args.binary))
    os.makedirs(os.path.dirname(exe))
    shutil.copy2(args.snapshot, exe)
    token = "zb-%d-%d" % (os.getpid(), idx)
    extra = {"QTWEBENGINE_CHROMIUM_FLAGS":
             '--host-resolver-rules="%s" --ignore-certificate-errors' % server.rules()}
    if os.geteuid() == 0:
        extra["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    env = fresh_env(rundir, token, extra)
    helpers = display.pids() + [server.proc.pid]
    managed = set(helpers)
    mark = server.mark()
    launch = Launch([exe], env, rundir, helpers, token)
    managed.add(launch.proc.pid)
    hit = server.wait_for(is_twitch_get("/"), mark, args.timeout)
    if hit is None:
        tail = launch.tail()
        launch.finish(managed)
        raise BenchError("program: no home page request within %ss; output:\n%s"
                         % (args.timeout, tail))
    return rundir, launch, managed, hit[0]


def program_close(args, launch, managed, res, key):
    """(c): close request -> exit, into res[key]; then what was left."""
    t = time.monotonic()
    r = subprocess.run(["wmctrl", "-F", "-c", WINDOW_TITLE],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=10)
    res["wmctrl"] = (time.monotonic() - t) * 1000
    if r.returncode != 0:
        raise BenchError("wmctrl -c %s failed: %s" % (
            WINDOW_TITLE, r.stderr.decode(errors="replace").strip()))
    t_exit = launch.wait_exit(args.timeout)
    if t_exit is None:
        raise BenchError("program did not exit within %ss of the close request"
                         % args.timeout)
    res[key] = (t_exit - t) * 1000
    res["exit"] = launch.proc.returncode
    launch.tree.current()
    res["left_at_exit"] = launch.tree.alive_seen()
    time.sleep(args.grace)
    reap_orphans(managed)
    launch.tree.current()
    res["left_after"] = launch.tree.alive_seen()
    res["tree_size"] = len(launch.tree.seen)
    log("program (%s) %.1f ms exit=%s left at exit %d, after %.1fs %d"
        % (key, res[key], res["exit"], len(res["left_at_exit"]), args.grace,
           len(res["left_after"])))


def program_run(args, server, display, keys, tmp, idx, warm=False):
    rundir, launch, managed, home = program_start(args, server, display, tmp, idx)
    res = {}
    try:
        res["a"] = (home - launch.t0) * 1000
        log("program (a) %.1f ms" % res["a"])
        if warm:
            return res
        time.sleep(args.idle)
        launch.tree.current()
        measure_memory(launch, res, b"libQt6WebEngineCore.so")
        log("program (d) %d KiB in %d processes" % (res["d"], res["nproc"]))

        # (b): the window must hold the keyboard focus, the entry box inside it.
        # Only the visible one: Qt's unmapped client leader window has the title too.
        wid = run_out(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                       "^%s$" % WINDOW_TITLE], timeout=20).split()[0]
        run_out(["xdotool", "windowactivate", "--sync", wid], timeout=10)
        run_out(["xdotool", "windowfocus", "--sync", wid], timeout=10)
        time.sleep(0.3)
        res["b"] = []
        for k in range(args.ids):
            # Same length for every ID, so none is a prefix of another and
            # inline completion never adds characters.
            cid = "bench%02d%02d" % (idx % 100, k)
            run_out(["xdotool", "key", "--clearmodifiers", "ctrl+a"], timeout=10)
            run_out(["xdotool", "type", "--delay", "5", cid], timeout=10)
            time.sleep(0.3)
            mark = server.mark()
            t = keys.send_return()
            hit = server.wait_for(is_twitch_get("/%s%s" % (cid, CLIPS_QUERY)),
                                  mark, 10)
            if hit is None:
                seen = [l for _, l in server.since(mark)][-5:]
                raise BenchError("program: no request for /%s%s within 10 s "
                                 "(entry box without focus?); server saw: %s"
                                 % (cid, CLIPS_QUERY, seen or "nothing"))
            res["b"].append((hit[0] - t) * 1000)
            log("program (b) %s %.1f ms" % (cid, res["b"][-1]))
            time.sleep(1.0)  # let the page settle before the next ID
        launch.tree.current()

        program_close(args, launch, managed, res, "c")
        return res
    finally:
        launch.finish(managed)
        if not args.keep_temp:
            shutil.rmtree(rundir, ignore_errors=True)


def program_page_window_run(args, server, display, tmp, idx):
    """(e): (c) with a page window open, one that the main window's page opened
    with window.open on the same site, so both pages share one renderer."""
    rundir, launch, managed, _home = program_start(args, server, display, tmp, idx)
    res = {}
    try:
        wid = run_out(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                       "^%s$" % WINDOW_TITLE], timeout=20).split()[0]
        run_out(["xdotool", "windowactivate", "--sync", wid], timeout=10)
        # The fixture page as an ID; the query mark keeps the clips path out of its name.
        fixture = "_fixtures/newwindows-opener.html?"
        mark = server.mark()
        run_out(["xdotool", "type", "--delay", "5", fixture], timeout=10)
        run_out(["xdotool", "key", "Return"], timeout=10)
        if server.wait_for(is_twitch_get("/%s%s" % (fixture, CLIPS_QUERY)), mark, 10) is None:
            raise BenchError("program: the page-window fixture was not asked for "
                             "(entry box without focus?)")
        # The page is one button that opens the window; a click before it has
        # drawn is lost, so click until the new window's page is asked for.
        deadline = time.monotonic() + 20
        while server.wait_for(is_twitch_get("/popup/opener"), mark, 2) is None:
            if time.monotonic() > deadline:
                raise BenchError("program: the page window did not open")
            run_out(["xdotool", "mousemove", "--window", wid, "300", "300",
                     "click", "1"], timeout=10)
        run_out(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                 "^fake twitch /popup/opener$"], timeout=20)
        time.sleep(1.0)  # let both pages settle, as before (c)
        launch.tree.current()
        program_close(args, launch, managed, res, "e")
        return res
    finally:
        launch.finish(managed)
        if not args.keep_temp:
            shutil.rmtree(rundir, ignore_errors=True)


def chromium_run(args, server, display, tmp, idx, warm=False):
    rundir = tempfile.mkdtemp(prefix="chromium-%02d-" % idx, dir=tmp)
    token = "zc-%d-%d" % (os.getpid(), idx)
    env = fresh_env(rundir, token, {})
    argv = [args.chromium, "--app=https://www.twitch.tv/",
            "--user-data-dir=" + os.path.join(rundir, "profile"),
            "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync",
            "--ignore-certificate-errors",
            "--host-resolver-rules=" + server.rules()]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    helpers = display.pids() + [server.proc.pid]
    managed = set(helpers)
    res = {}
    mark = server.mark()
    launch = Launch(argv, env, rundir, helpers, token)
    managed.add(launch.proc.pid)
    try:
        hit = server.wait_for(is_twitch_get("/"), mark, args.timeout)
        if hit is None:
            raise BenchError("chromium: no home page request within %ss; output:\n%s"
                             % (args.timeout, launch.tail()))
        res["a"] = (hit[0] - launch.t0) * 1000
        log("chromium (a) %.1f ms" % res["a"])
        if warm:
            return res
        time.sleep(args.idle)
        launch.tree.current()
        measure_memory(launch, res, b"/usr/lib/chromium/chromium")
        log("chromium (d) %d KiB in %d processes" % (res["d"], res["nproc"]))
        return res
    finally:
        if launch.proc.poll() is None:
            launch.proc.terminate()
            launch.wait_exit(10)
        launch.finish(managed)
        if not args.keep_temp:
            shutil.rmtree(rundir, ignore_errors=True)


# ---------------------------------------------------------------- X windows

class XWatch:
    """Top-level windows as the X server maps them, each stamped when the
    event is read: a thread blocks on a connection of its own that listens
    to the root window's SubstructureNotify, so the time is not that of a
    poll. A window manager maps its frame around the client, so the frame's
    MapNotify is the moment the window appears; the client inside it (the
    window with WM_STATE) gives the owner's _NET_WM_PID."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self):
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        x = ctypes.CDLL(path)
        vp, ul = ctypes.c_void_p, ctypes.c_ulong
        x.XOpenDisplay.restype = vp
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ul
        x.XDefaultRootWindow.argtypes = [vp]
        x.XSelectInput.argtypes = [vp, ul, ctypes.c_long]
        x.XFlush.argtypes = [vp]
        x.XPending.argtypes = [vp]
        x.XNextEvent.argtypes = [vp, vp]
        x.XConnectionNumber.argtypes = [vp]
        x.XInternAtom.restype = ul
        x.XInternAtom.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul),
                                 ctypes.POINTER(ctypes.POINTER(ul)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [
            vp, ul, ul, ctypes.c_long, ctypes.c_long, ctypes.c_int, ul,
            ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ul),
            ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [vp]
        x.XCloseDisplay.argtypes = [vp]
        self.x = x
        # A window that vanishes while we look at it is no reason to exit,
        # which is what Xlib's default error handler would do.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, vp, vp)
        self._on_error = handler_type(lambda _d, _e: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self._on_error)
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            raise BenchError("cannot open display %s" % os.environ.get("DISPLAY"))
        self.root = x.XDefaultRootWindow(self.dpy)
        self.atoms = {n: x.XInternAtom(self.dpy, n.encode(), 0)
                      for n in ("WM_STATE", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING")}
        x.XSelectInput(self.dpy, self.root, self.SUBSTRUCTURE_NOTIFY_MASK)
        x.XFlush(self.dpy)
        self.maps = []  # (time, frame, client, pid, title)
        self.cond = threading.Condition()
        self._stop = False
        self.thread = threading.Thread(target=self._loop, daemon=True)
        self.thread.start()

    def _prop(self, win, atom, kind):
        x, ul = self.x, ctypes.c_ulong
        at, fmt, n, after = ul(), ctypes.c_int(), ul(), ul()
        data = ctypes.c_void_p()
        if x.XGetWindowProperty(self.dpy, win, atom, 0, 1024, 0, 0, ctypes.byref(at),
                                ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                                ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if at.value == 0 or n.value == 0:
                return None
            if kind == "card":
                return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            return ctypes.string_at(data, n.value).decode("utf-8", "replace")
        finally:
            x.XFree(data)

    def _children(self, win):
        ul = ctypes.c_ulong
        r, p, n = ul(), ul(), ctypes.c_uint()
        kids = ctypes.POINTER(ul)()
        if not self.x.XQueryTree(self.dpy, win, ctypes.byref(r), ctypes.byref(p),
                                 ctypes.byref(kids), ctypes.byref(n)):
            return []
        out = [kids[i] for i in range(n.value)]
        if kids:
            self.x.XFree(kids)
        return out

    def _client(self, frame):
        todo = [(frame, 0)]
        while todo:
            w, depth = todo.pop(0)
            if self._prop(w, self.atoms["WM_STATE"], "raw") is not None:
                return w
            if depth < 3:
                todo.extend((c, depth + 1) for c in self._children(w))
        return frame

    def _loop(self):
        ev = (ctypes.c_long * 24)()
        fd = self.x.XConnectionNumber(self.dpy)
        while not self._stop:
            if self.x.XPending(self.dpy) == 0:
                select.select([fd], [], [], 0.1)
                continue
            self.x.XNextEvent(self.dpy, ctypes.byref(ev))
            t = time.monotonic()
            # XMapEvent: type, serial, send_event, display, event, window, override_redirect
            if (ev[0] & 0xffffffff) != self.MAP_NOTIFY or ev[4] != self.root \
                    or (ev[6] & 0xffffffff):
                continue
            frame = ev[5] & 0xffffffffffffffff
            client = self._client(frame)
            pid = self._prop(client, self.atoms["_NET_WM_PID"], "card") or 0
            title = self._prop(client, self.atoms["_NET_WM_NAME"], "text") or ""
            log("X map %#x client %#x pid %d %r" % (frame, client, pid, title))
            with self.cond:
                self.maps.append((t, frame, client, pid, title))
                self.cond.notify_all()

    def wait_map(self, after, pids, timeout):
        """First map at or after `after` of a window of one of `pids` (a
        window that gives no pid counts too); (time, client) or None."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for t, _f, client, pid, _title in self.maps:
                    if t >= after and (pid in pids or pid == 0):
                        return t, client
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def close(self):
        self._stop = True
        self.thread.join(2)
        self.x.XCloseDisplay(self.dpy)


# ---------------------------------------------------------------- CPU by process kind

CLK_TCK = os.sysconf("SC_CLK_TCK")
KINDS = ("browser", "renderer", "gpu", "utility", "zygote", "other")


def proc_ticks(pid):
    """(utime + stime, starttime) in clock ticks, or None."""
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            data = f.read().decode("utf-8", "replace")
        rest = data[data.rfind(")") + 2:].split()
        return int(rest[11]) + int(rest[12]), int(rest[19])
    except (OSError, IndexError, ValueError):
        return None


def proc_kind(pid, root):
    """The engine's own name for a process (its --type= switch); the process
    we started is the browser process, as Chromium's is."""
    if pid == root:
        return "browser"
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            # Chromium rewrites its title, and with it NULs into spaces.
            argv = f.read().decode("utf-8", "replace").replace("\0", " ").split(" ")
    except OSError:
        return "other"
    for a in argv:
        if a.startswith("--type="):
            t = a[len("--type="):]
            if t == "zygote" and threads(pid) > 1:
                # Qt's engine leaves the command line of the zygote on the
                # renderers it forks; a zygote itself has one thread.
                return "renderer"
            return {"renderer": "renderer", "gpu-process": "gpu", "utility": "utility",
                    "zygote": "zygote"}.get(t, "other")
    return "other"


def threads(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
    except (OSError, ValueError):
        pass
    return 0


def uptime_ticks():
    with open("/proc/uptime") as f:
        return float(f.read().split()[0]) * CLK_TCK


class CpuMeter:
    """CPU time of a process tree over an interval, whole and per process
    kind. Sampled every second in a thread, so a process that ends within
    the interval still counts up to its last sample, and one that starts
    within it counts from zero."""

    def __init__(self, tree, root):
        self.tree, self.root = tree, root
        self.first, self.last, self.kind = {}, {}, {}
        self._stop = threading.Event()

    def _sample(self):
        for pid in self.tree.current(with_env=False):
            got = proc_ticks(pid)
            if got is None:
                continue
            ticks, start = got
            key = (pid, start)
            if key not in self.first:
                # Started after the interval began: all its time is in it.
                self.first[key] = 0 if start > self.t0_ticks else ticks
                self.kind[key] = proc_kind(pid, self.root)
            if self.kind[key] == "zygote":
                # A renderer just forked may not have its threads yet.
                self.kind[key] = proc_kind(pid, self.root)
            self.last[key] = ticks

    def _loop(self):
        while not self._stop.wait(1.0):
            self._sample()

    def start(self):
        self.t0_ticks = uptime_ticks()
        self.t0 = time.monotonic()
        self._sample()
        self.thread = threading.Thread(target=self._loop, daemon=True)
        self.thread.start()

    def stop(self):
        self._stop.set()
        self.thread.join()
        self._sample()
        secs = time.monotonic() - self.t0
        per = dict((k, 0.0) for k in KINDS)
        for key, ticks in self.last.items():
            per[self.kind[key]] += (ticks - self.first[key]) / float(CLK_TCK)
        per = dict((k, v / secs) for k, v in per.items())
        return sum(per.values()), per


def tree_pss(tree):
    live = tree.current(with_env=False)
    return sum(pss_kib(p) for p, v in live.items() if v[2] not in ("Z", "X"))


# ---------------------------------------------------------------- media

def make_media(args):
    """The clip, made once with ffmpeg and kept in the cache folder: 1080p60
    H.264 High + AAC, ~6 Mbit/s, moving test pattern and a tone; and the
    same clip cut into fMP4 segments with an HLS playlist. Returns (folder,
    the MSE codecs string)."""
    folder = args.media_dir
    clip = os.path.join(folder, "clip.mp4")
    hls = os.path.join(folder, "hls")
    os.makedirs(folder, exist_ok=True)
    if not os.path.exists(os.path.join(hls, "index.m3u8")):
        print("making the clip with ffmpeg in %s (once; kept for later runs)"
              % folder, flush=True)
        tmp = clip + ".part.mp4"
        t = time.monotonic()
        subprocess.run(
            ["ffmpeg", "-y", "-hide_banner", "-loglevel", "error",
             "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=60",
             "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
             "-t", str(args.clip_seconds), "-map", "0:v", "-map", "1:a",
             "-c:v", "libx264", "-profile:v", "high", "-preset", "veryfast",
             "-b:v", "6M", "-maxrate", "6M", "-bufsize", "12M",
             "-g", "120", "-keyint_min", "120", "-sc_threshold", "0",
             "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2",
             "-movflags", "+faststart", tmp], check=True, stdin=subprocess.DEVNULL)
        os.replace(tmp, clip)
        shutil.rmtree(hls, ignore_errors=True)
        os.makedirs(hls)
        # Segments of 2 s (one GOP each), as streaming sites cut them.
        subprocess.run(
            ["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-i", clip,
             "-c", "copy", "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
             "-hls_segment_type", "fmp4", "-hls_fmp4_init_filename", "init.mp4",
             "-hls_segment_filename", os.path.join(hls, "seg%03d.m4s"),
             os.path.join(hls, "index.m3u8.part")], check=True, stdin=subprocess.DEVNULL)
        os.replace(os.path.join(hls, "index.m3u8.part"), os.path.join(hls, "index.m3u8"))
        print("  made in %.0f s" % (time.monotonic() - t), flush=True)
    probe = run_out(["ffprobe", "-v", "error", "-show_entries",
                     "stream=codec_name,profile,level,width,height,avg_frame_rate,bit_rate"
                     ":format=duration,bit_rate", "-of", "default=nw=1", clip], timeout=60)
    info = {}
    for line in probe.splitlines():
        k, _, v = line.partition("=")
        info.setdefault(k, []).append(v)
    level = int(info.get("level", ["42"])[0])
    codecs = "avc1.6400%02x,mp4a.40.2" % level
    print("clip: %s, %s fps, %s %s level %s, %.1f s, %.2f Mbit/s in all; codecs %s"
          % ("x".join([info["width"][0], info["height"][0]]), info["avg_frame_rate"][0],
             info["codec_name"][0], info["profile"][0], level,
             float(info["duration"][0]), int(info["bit_rate"][-1]) / 1e6, codecs),
          flush=True)
    return folder, codecs


# ---------------------------------------------------------------- subjects

class Subject:
    """One thing measured: the program with an environment, or Chromium."""

    def __init__(self, name, chromium=False, env=None):
        self.name, self.chromium, self.env = name, chromium, dict(env or {})


def parse_env(items):
    env = {}
    for item in items:
        k, eq, v = item.partition("=")
        if not eq or not k:
            raise BenchError("--env / --variant take KEY=VALUE, not %r" % item)
        env[k] = v
    return env


def subjects_of(args):
    out = [Subject("program", env=args.env)]
    for variant in args.variant:
        name, colon, rest = variant.partition(":")
        if not colon or not name:
            raise BenchError("--variant takes NAME:KEY=VALUE[;KEY=VALUE...], not %r" % variant)
        env = dict(args.env)
        env.update(parse_env([x for x in rest.split(";") if x]))
        out.append(Subject(name, env=env))
    if args.only in ("both", "chromium"):
        out.append(Subject("chromium", chromium=True))
    if args.only == "chromium":
        out = out[-1:]
    return out


class Run:
    """One start of a subject on a fresh profile, with its window."""

    def __init__(self, args, server, display, xw, tmp, subject, idx, wait_home=True,
                 chromium_extra=()):
        self.args, self.server, self.xw, self.subject = args, server, xw, subject
        self.rundir = tempfile.mkdtemp(prefix="%s-%02d-" % (subject.name, idx), dir=tmp)
        token = "zr-%d-%s-%d" % (os.getpid(), subject.name, idx)
        w, h = args.window_size
        if subject.chromium:
            self.env = fresh_env(self.rundir, token, {})
            self.argv = [args.chromium, "--app=https://www.twitch.tv/",
                         "--user-data-dir=" + os.path.join(self.rundir, "profile"),
                         "--no-first-run", "--disable-background-networking",
                         "--disable-component-update", "--disable-sync",
                         "--ignore-certificate-errors",
                         "--window-size=%d,%d" % (w, h), "--window-position=0,0",
                         "--host-resolver-rules=" + server.rules()] + list(chromium_extra)
            if os.geteuid() == 0:
                self.argv.append("--no-sandbox")
        else:
            exe = os.path.join(self.rundir, "bin", os.path.basename(args.binary))
            os.makedirs(os.path.dirname(exe))
            shutil.copy2(args.snapshot, exe)
            extra = dict(subject.env)
            flags = '--host-resolver-rules="%s" --ignore-certificate-errors' % server.rules()
            if extra.get("QTWEBENGINE_CHROMIUM_FLAGS"):
                flags += " " + extra["QTWEBENGINE_CHROMIUM_FLAGS"]
            extra["QTWEBENGINE_CHROMIUM_FLAGS"] = flags
            if os.geteuid() == 0:
                extra["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
            self.env = fresh_env(self.rundir, token, extra)
            self.argv = [exe]
        self.helpers = display.pids() + [server.proc.pid]
        self.managed = set(self.helpers)
        self.others = []  # later starts of the same profile
        self.t_home = self.t_window = None
        self.window = None
        mark = server.mark()
        self.launch = Launch(self.argv, self.env, self.rundir, self.helpers, token)
        self.managed.add(self.launch.proc.pid)
        self.root = self.launch.proc.pid
        deadline = self.launch.t0 + args.timeout
        got = None
        while got is None and time.monotonic() < deadline:
            got = xw.wait_map(self.launch.t0, {self.root}, 0.5)
            if got is None and self.launch.proc.poll() is not None:
                self.fail("ended with %s before its window showed" % self.launch.proc.returncode)
        if got is None:
            self.fail("no window within %ss" % args.timeout)
        self.t_window, self.window = got
        if wait_home:
            hit = server.wait_for(is_twitch_get("/"), mark, args.timeout)
            if hit is None:
                self.fail("no home page request within %ss" % args.timeout)
            self.t_home = hit[0]
        # The same place and size for every subject.
        run_ok(["xdotool", "windowsize", str(self.window), str(w), str(h)])
        run_ok(["xdotool", "windowmove", str(self.window), "0", "0"])

    def fail(self, why):
        tail = self.launch.tail()
        self.finish()
        raise BenchError("%s: %s; output:\n%s" % (self.subject.name, why, tail))

    def start_again(self):
        """Starts the subject once more on the same profile: a second window
        of the running one. Returns (launch time, the new window)."""
        argv = self.argv
        if self.subject.chromium:
            # Recent Chromium puts same-site pages of separate windows in one
            # renderer, and the stall with a stopped renderer needs the first
            # window's renderer to be its own; another site gets another one.
            argv = ["--app=https://second.test/" if a.startswith("--app=") else a
                    for a in argv]
        launch = Launch(argv, self.env, self.rundir, self.helpers,
                        self.env["ZENTROVA_BENCH_TOKEN"])
        self.others.append(launch)
        self.managed.add(launch.proc.pid)
        got = self.xw.wait_map(launch.t0, {self.root, launch.proc.pid}, self.args.timeout)
        if got is None:
            self.fail("the second start showed no window within %ss" % self.args.timeout)
        return launch.t0, got[0], got[1]

    def close_window(self, window=None):
        """Close request for a window (the first one by default), timed from
        the start of `wmctrl -c` as the older figures are."""
        t = time.monotonic()
        r = subprocess.run(["wmctrl", "-i", "-c", "%#x" % (window or self.window)],
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, timeout=10)
        if r.returncode != 0:
            raise BenchError("wmctrl -c failed: %s" % r.stderr.decode(errors="replace"))
        return t

    def finish(self):
        for other in self.others:
            if other.proc.poll() is None:
                other.proc.kill()
            other.finish(self.managed)
        self.launch.finish(self.managed)
        if not self.args.keep_temp:
            shutil.rmtree(self.rundir, ignore_errors=True)


def set_home(args, page):
    with open(args.home_file + ".part", "w") as f:
        f.write(page)
    os.replace(args.home_file + ".part", args.home_file)


def query_of(line):
    parts = line.split(" ", 4)
    if len(parts) < 5 or parts[0] != "REQ":
        return None, {}
    target = parts[4].split(" ")[0]
    path, _, q = target.partition("?")
    return path, dict(urllib.parse.parse_qsl(q))


def bench_lines(server, mark, path, tag):
    """(time, query) of the page's reports to `path` carrying `tag`."""
    out = []
    for t, line in server.since(mark):
        p, q = query_of(line)
        if p == path and q.get("tag") == tag:
            out.append((t, q))
    return out


def wait_bench(server, mark, path, tag, timeout, pred=lambda q: True):
    def match(line):
        p, q = query_of(line)
        return p == path and q.get("tag") == tag and pred(q)
    hit = server.wait_for(match, mark, timeout)
    return (hit[0], query_of(hit[1])[1]) if hit else None


# ---------------------------------------------------------------- playback

def playback_run(args, env, subject, mode, idx):
    """One start playing the clip: frames shown and dropped per second and
    CPU per second, over args.measure seconds after args.warm of playing."""
    server, display, xw, tmp = env
    tag = "p%s%s%d" % (subject.name[:4], mode, idx)
    tag = "".join(c for c in tag if c.isalnum())
    set_home(args, "play %s %s %s" % (mode, tag, args.codecs))
    mark = server.mark()
    run = Run(args, server, display, xw, tmp, subject, idx)
    try:
        def start_or_error(q):
            return q.get("ev") in ("start", "error")
        got = wait_bench(server, mark, "/_bench/report", tag, args.timeout, start_or_error)
        if got is None:
            run.fail("the clip did not start playing within %ss" % args.timeout)
        if got[1].get("ev") == "error":
            run.fail("the page says: %s" % got[1].get("msg"))
        time.sleep(args.warm)
        meter = CpuMeter(run.launch.tree, run.root)
        load0 = loadavg()
        m0 = server.mark()
        meter.start()
        time.sleep(args.measure)
        total, per = meter.stop()
        m1 = server.mark()
        load1 = loadavg()
        first = wait_bench(server, m0, "/_bench/report", tag, 5)
        last = wait_bench(server, m1, "/_bench/report", tag, 5)
        errors = [q.get("msg") for _t, q in bench_lines(server, mark, "/_bench/report", tag)
                  if q.get("ev") == "error"]
        if first is None or last is None:
            run.fail("the page stopped reporting")
        a, b = first[1], last[1]
        dt = (float(b["t"]) - float(a["t"])) / 1000.0
        frames = int(b["total"]) - int(a["total"])
        dropped = int(b["dropped"]) - int(a["dropped"])
        res = {"fps": (frames - dropped) / dt, "dropped": 100.0 * dropped / max(frames, 1),
               "cpu": total, "per": per, "load": "%s .. %s" % (load0, load1),
               "errors": errors}
        print("  %-9s %-3s pair %d: %5.1f fps shown, %5.1f %% dropped, CPU %.2f/s "
              "(%s)  load %s%s"
              % (subject.name, mode, idx + 1, res["fps"], res["dropped"], res["cpu"],
                 ", ".join("%s %.2f" % (k, v) for k, v in per.items() if v >= 0.005),
                 res["load"], ("  page errors: %s" % errors) if errors else ""),
              flush=True)
        return res
    finally:
        run.finish()


def playback(args, env, subjects):
    modes = args.playback
    results = {}  # (subject, mode) -> [res]
    print("playback: %s; %d pairs; %.0f s warm-up, %.0f s measured; window %dx%d"
          % ("/".join(modes), args.pairs, args.warm, args.measure, *args.window_size),
          flush=True)
    for i in range(args.pairs):
        for mode in modes:
            for s in subjects:
                try:
                    r = playback_run(args, env, s, mode, i)
                except BenchError as e:
                    # One lever that breaks the program must not end the comparison.
                    print("  %-9s %-3s pair %d: FAILED: %s" % (s.name, mode, i + 1, e),
                          flush=True)
                    r = None
                results.setdefault((s.name, mode), []).append(r)
    print()
    print("playback, medians over %d pairs (CPU: seconds of CPU per second, whole "
          "tree, then by process kind)" % args.pairs)
    print("  %-10s %-4s %8s %9s %6s %7s  %s" % ("", "mode", "fps", "dropped", "CPU",
                                                "ratio", "by kind"))
    for mode in modes:
        chrom = [r for r in results.get(("chromium", mode), []) if r]
        c_cpu = med([r["cpu"] for r in chrom]) if chrom else None
        for s in subjects:
            rs = [r for r in results[(s.name, mode)] if r]
            if not rs:
                print("  %-10s %-4s failed in every pair" % (s.name, mode))
                continue
            cpu = med([r["cpu"] for r in rs])
            per = dict((k, med([r["per"][k] for r in rs])) for k in KINDS)
            print("  %-10s %-4s %8.1f %8.1f%% %6.2f %7s  %s"
                  % (s.name, mode, med([r["fps"] for r in rs]),
                     med([r["dropped"] for r in rs]), cpu,
                     ("%.2fx" % (cpu / c_cpu)) if c_cpu and not s.chromium else "",
                     ", ".join("%s %.2f" % (k, v) for k, v in per.items() if v >= 0.005)))
    for s in subjects:
        if s.env:
            print("  %s: %s" % (s.name, " ".join("%s=%s" % kv for kv in s.env.items())))


def long_playback(args, env, subjects):
    """The program plays the clip for args.long_playback minutes; its tree's
    Pss every args.long_every minutes (and the frames since the last line)."""
    server, display, xw, tmp = env
    subject = subjects[0]
    tag = "long"
    set_home(args, "play %s %s %s" % (args.long_mode, tag, args.codecs))
    mark = server.mark()
    run = Run(args, server, display, xw, tmp, subject, 0)
    try:
        got = wait_bench(server, mark, "/_bench/report", tag, args.timeout,
                         lambda q: q.get("ev") in ("start", "error"))
        if got is None or got[1].get("ev") == "error":
            run.fail("the clip did not play: %s" % (got and got[1].get("msg")))
        time.sleep(args.warm)
        print("long playback (%s, %s): Pss of the whole tree every %g min over %g min"
              % (subject.name, args.long_mode, args.long_every, args.long_playback),
              flush=True)
        t0 = time.monotonic()
        prev = None
        series = []
        step = 0
        while True:
            m = server.mark()
            now = wait_bench(server, m, "/_bench/report", tag, 5)
            pss = tree_pss(run.launch.tree)
            fps = ""
            if prev and now:
                a, b = prev[1], now[1]
                dt = (float(b["t"]) - float(a["t"])) / 1000.0
                if dt > 0:
                    fr = int(b["total"]) - int(a["total"])
                    dr = int(b["dropped"]) - int(a["dropped"])
                    fps = ", %.1f fps shown, %.1f %% dropped since the last line" % (
                        (fr - dr) / dt, 100.0 * dr / max(fr, 1))
            series.append(pss)
            print("  %5.1f min  Pss %s  (%d processes)%s  load %s"
                  % ((time.monotonic() - t0) / 60.0, fmt_mib(pss).strip(),
                     len(run.launch.tree.current(with_env=False)), fps, loadavg()),
                  flush=True)
            prev = now
            step += 1
            if step * args.long_every > args.long_playback + 1e-9:
                break
            time.sleep(max(0.0, t0 + step * args.long_every * 60 - time.monotonic()))
        print("  Pss series (MiB): %s; last - first %+.1f MiB"
              % (" ".join("%.1f" % (x / 1024.0) for x in series),
                 (series[-1] - series[0]) / 1024.0))
    finally:
        run.finish()


# ---------------------------------------------------------------- windows (start, close, stall)

def exit_after_close(args, run, window=None):
    t = run.close_window(window)
    t_exit = run.launch.wait_exit(args.timeout)
    if t_exit is None:
        run.fail("did not exit within %ss of the close request" % args.timeout)
    return (t_exit - t) * 1000, run.launch.proc.returncode


def type_id(run, ident):
    """Types an ID into the program's entry and presses Return."""
    run_out(["xdotool", "windowactivate", "--sync", str(run.window)], timeout=10)
    run_out(["xdotool", "type", "--delay", "5", ident], timeout=10)
    run_out(["xdotool", "key", "Return"], timeout=10)


def start_close_run(args, env, subject, idx, state):
    """launch -> window shown, launch -> home page asked for, then close ->
    exit in `state`: plain, page (a page window open) or download (one in
    progress)."""
    server, display, xw, tmp = env
    set_home(args, "")
    run = Run(args, server, display, xw, tmp, subject, idx)
    try:
        res = {"visible": (run.t_window - run.launch.t0) * 1000,
               "home": (run.t_home - run.launch.t0) * 1000}
        time.sleep(args.settle)
        if state == "page":
            fixture = "_fixtures/newwindows-opener.html?"
            mark = server.mark()
            type_id(run, fixture)
            if server.wait_for(is_twitch_get("/%s%s" % (fixture, CLIPS_QUERY)), mark,
                               10) is None:
                run.fail("the page-window fixture was not asked for")
            deadline = time.monotonic() + 20
            while server.wait_for(is_twitch_get("/popup/opener"), mark, 2) is None:
                if time.monotonic() > deadline:
                    run.fail("the page window did not open")
                run_ok(["xdotool", "mousemove", "--window", str(run.window), "300", "300",
                        "click", "1"])
            time.sleep(args.settle)
        elif state == "download":
            # 50 MB at 160 KB/s: still running long after the close.
            ident = "_download/slow?name=bench.bin&bytes=50000000&x="
            mark = server.mark()
            type_id(run, ident)
            if server.wait_for(lambda l: "GET /_download/slow?" in l, mark, 10) is None:
                run.fail("the download was not asked for")
            time.sleep(args.settle + 0.5)  # the download bar is up and counting
        res["close"], res["exit"] = exit_after_close(args, run)
        log("%s %s: %r" % (subject.name, state, res))
        return res
    finally:
        run.finish()


def window_renderer(run, server, tag, id1, id2):
    """The renderer of the first window's page: the one whose stop ends that
    page's ticks. (pid, None), or (None, why not)."""
    rends = [p for p in run.launch.tree.current(with_env=False)
             if proc_kind(p, run.root) == "renderer"]
    for r in rends:
        try:
            os.kill(r, signal.SIGSTOP)
        except ProcessLookupError:
            continue
        time.sleep(0.3)
        mark = server.mark()
        # Ticks come every 100 ms; on a loaded machine a second may pass
        # without any, so look twice before calling the pages one renderer's.
        for _look in range(2):
            time.sleep(1.0)
            ids = set(q.get("id") for _t, q in bench_lines(server, mark, "/_bench/tick", tag))
            if id1 in ids or id2 in ids:
                break
        if id1 not in ids:
            if id2 in ids:
                return r, None
            os.kill(r, signal.SIGCONT)
            return None, "both windows' pages run in one renderer"
        os.kill(r, signal.SIGCONT)
    return None, "no renderer stops the first window's page"


def stall_run(args, env, keys, subject, idx, stuck):
    """Two windows of one running subject, each on a page that reports its
    keys; keys go to the second window's page every 10 ms while the first
    window closes (with its renderer stopped when `stuck`). A key reaches
    the page only through the GUI thread, so the longest time from a key
    sent to its report at the server is the longest stall that window saw.
    Also gives second start -> its window shown."""
    server, display, xw, tmp = env
    tag = "s%s%d%d" % ("".join(c for c in subject.name if c.isalnum())[:6], int(stuck), idx)
    set_home(args, "keys %s" % tag)
    mark = server.mark()
    run = Run(args, server, display, xw, tmp, subject, idx)
    stopped = []
    res = {}
    try:
        got = wait_bench(server, mark, "/_bench/tick", tag, args.timeout)
        if got is None:
            run.fail("the first page does not tick")
        id1 = got[1]["id"]
        time.sleep(args.settle)
        m2 = server.mark()
        t_launch, t_shown, w2 = run.start_again()
        res["second"] = (t_shown - t_launch) * 1000
        got = wait_bench(server, m2, "/_bench/tick", tag, args.timeout,
                         lambda q: q.get("id") != id1)
        if got is None:
            run.fail("the second window's page does not tick")
        id2 = got[1]["id"]
        time.sleep(args.settle)
        if stuck:
            r1, why = window_renderer(run, server, tag, id1, id2)
            if r1 is None:
                res["note"] = why
                return res
            stopped.append(r1)
        # Keys to the second window's page: activate it and click into the page.
        w, h = args.window_size
        run_ok(["xdotool", "windowactivate", "--sync", str(w2)])
        base = None
        for _attempt in range(5):
            run_ok(["xdotool", "mousemove", "--window", str(w2), str(w // 2), str(h // 2),
                    "click", "1"])
            time.sleep(0.2)
            mk = server.mark()
            keys.send_key("a")
            if wait_bench(server, mk, "/_bench/key", tag, 2,
                          lambda q: q.get("id") == id2):
                break
        else:
            run.fail("keys do not reach the second window's page")
        time.sleep(0.5)
        base = max(int(q["n"]) for _t, q in bench_lines(server, m2, "/_bench/key", tag)
                   if q.get("id") == id2)
        mk = server.mark()
        sends, closes = [], []
        t_start = time.monotonic()
        closer = None
        while True:
            now = time.monotonic()
            if closer is None and now - t_start >= 0.5:
                closer = threading.Thread(target=lambda: closes.append(run.close_window()))
                closer.start()
            if closes and now > closes[0] + args.stall_span:
                break
            sends.append(keys.send_key("a"))
            time.sleep(max(0.0, t_start + len(sends) * 0.010 - time.monotonic()))
        closer.join()
        t_close = closes[0]
        want = base + len(sends)
        server.wait_for(lambda l: ("/_bench/key?tag=%s&id=%s&n=%d " % (tag, id2, want)) in l,
                        mk, 10)
        arrived = {}
        for t, q in bench_lines(server, mk, "/_bench/key", tag):
            if q.get("id") == id2:
                arrived.setdefault(int(q["n"]) - base, t)
        lat_before, lat_after, missing = [], [], 0
        for i, s in enumerate(sends, 1):
            if i not in arrived:
                missing += 1
                continue
            (lat_after if s >= t_close - 0.1 else lat_before).append((arrived[i] - s) * 1000)
        gone = run.window not in [int(l.split()[0], 16) for l in
                                  run_out(["wmctrl", "-l"]).splitlines() if l.strip()]
        res.update({"stall": max(lat_after) if lat_after else None,
                    "base": med(lat_before), "keys": len(sends), "missing": missing,
                    "closed": gone})
        log("%s stall%s: %r" % (subject.name, " stuck" if stuck else "", res))
        return res
    finally:
        for p in stopped:
            try:
                os.kill(p, signal.SIGCONT)
            except ProcessLookupError:
                pass
        run.finish()


def windows(args, env, keys, subjects):
    figures = {}  # (subject, figure) -> [values]

    def add(s, fig, v):
        if v is not None:
            figures.setdefault((s.name, fig), []).append(v)

    def attempt(what, s, i, fn, *a):
        try:
            return fn(*a)
        except BenchError as e:
            # One lever that breaks the program must not end the comparison.
            print("  run %d %-9s: %s FAILED: %s" % (i + 1, s.name, what, e), flush=True)
            return None

    print("windows: %d runs; window %dx%d" % (args.runs, *args.window_size), flush=True)
    for s in subjects:  # warm the disk cache
        attempt("warm-up", s, -1, start_close_run, args, env, s, 90, "plain")
    for i in range(args.runs):
        for s in subjects:
            r = attempt("start/close", s, i, start_close_run, args, env, s, i, "plain")
            if r is None:
                continue
            add(s, "visible", r["visible"])
            add(s, "home", r["home"])
            add(s, "close", r["close"])
            print("  run %d %-9s: window shown %.0f ms, home asked %.0f ms, close -> exit "
                  "%.0f ms (exit %s)  load %s"
                  % (i + 1, s.name, r["visible"], r["home"], r["close"], r["exit"],
                     loadavg()), flush=True)
            if not s.chromium:
                for state in ("page", "download"):
                    r = attempt("close with " + state, s, i, start_close_run, args, env,
                                s, i, state)
                    if r is None:
                        continue
                    add(s, "close-" + state, r["close"])
                    print("  run %d %-9s: close -> exit with %s: %.0f ms (exit %s)  "
                          "load %s" % (i + 1, s.name,
                                       "a page window open" if state == "page"
                                       else "a download in progress",
                                       r["close"], r["exit"], loadavg()), flush=True)
            for stuck in (False, True):
                r = attempt("stall", s, i, stall_run, args, env, keys, s, i, stuck)
                if r is None:
                    continue
                add(s, "second", r.get("second") if not stuck else None)
                name = "stall-stuck" if stuck else "stall"
                add(s, name, r.get("stall"))
                if "note" in r:
                    print("  run %d %-9s: second start %.0f ms; stall%s: n/a (%s)"
                          % (i + 1, s.name, r["second"], " (renderer stopped)"
                             if stuck else "", r["note"]), flush=True)
                else:
                    print("  run %d %-9s: second start -> window %.0f ms; longest stall "
                          "while the first window closes%s: %s (key latency before the "
                          "close %.0f ms; %d keys, %d lost; first window %s)  load %s"
                          % (i + 1, s.name, r["second"],
                             " (its renderer stopped)" if stuck else "",
                             fmt_ms(r["stall"]).strip(), r["base"] or 0, r["keys"],
                             r["missing"], "closed" if r["closed"] else "STILL OPEN",
                             loadavg()), flush=True)
    print()
    print("windows, medians over %d runs (ratio: program / chromium)" % args.runs)
    chrom = [s for s in subjects if s.chromium]
    rows = [("visible", "launch -> window shown", 0.45),
            ("home", "launch -> home page asked for", 0.7),
            ("close", "close -> exit, plain", None),
            ("close-page", "close -> exit, page window open", None),
            ("close-download", "close -> exit, download running", None),
            ("second", "second start -> its window shown", None),
            ("stall", "longest stall in window 2 while 1 closes", None),
            ("stall-stuck", "  the same, 1's renderer stopped", None)]
    for key, label, target in rows:
        c = med(figures.get(("chromium", key), [])) if chrom else None
        for s in subjects:
            vals = figures.get((s.name, key))
            if not vals:
                continue
            v = med(vals)
            ratio = ""
            if c and not s.chromium:
                ratio = "%.2fx" % (v / c)
                if target:
                    ratio += " (target <= %.2fx)" % target
            print("  %-44s %-9s %s  [%s]  %s"
                  % (label, s.name, fmt_ms(v), " ".join("%.0f" % x for x in vals), ratio))
    for s in subjects:
        if s.env:
            print("  %s: %s" % (s.name, " ".join("%s=%s" % kv for kv in s.env.items())))


def new_modes(args):
    """--playback, --long-playback and --windows: on the bench's own site
    (the fake Twitch plus the pages and the clip these figures need)."""
    tmp = tempfile.mkdtemp(prefix="zentrova-bench-")
    os.chmod(tmp, 0o700)
    display = server = keys = xw = None
    try:
        subjects = subjects_of(args)
        if any(not s.chromium for s in subjects):
            args.snapshot = snapshot_binary(args.binary, tmp)
        args.codecs = ""
        media = os.path.join(tmp, "no-media")
        if args.playback or args.long_playback:
            media, args.codecs = make_media(args)
        display = Display(tmp)
        srvdir = os.path.join(tmp, "server")
        os.mkdir(srvdir, 0o700)
        args.home_file = os.path.join(tmp, "home.txt")
        set_home(args, "")
        server = FakeServer(srvdir, SITE, ["--media", media, "--home", args.home_file])
        keys = KeySender()
        xw = XWatch()
        env = (server, display, xw, tmp)
        print("load average at start: %s" % loadavg(), flush=True)
        print("display %s%s; site ports %s/%s; keys via %s"
              % (display.name, " (own Xvfb + openbox)" if display.own else "",
                 server.tport, server.oport, keys.method), flush=True)
        if any(s.chromium for s in subjects):
            print("chromium: %s" % run_out([args.chromium, "--version"], timeout=30).strip(),
                  flush=True)
        if args.playback:
            playback(args, env, subjects)
        if args.long_playback:
            long_playback(args, env, subjects)
        if args.windows:
            windows(args, env, keys, subjects)
        print("load average at end: %s" % loadavg())
    except BenchError as e:
        print("bench: %s" % e, file=sys.stderr)
        return 1
    except (OSError, subprocess.SubprocessError) as e:
        print("bench: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("bench: interrupted", file=sys.stderr)
        return 130
    finally:
        if xw:
            xw.close()
        if keys:
            keys.close()
        if server:
            server.stop()
        if display:
            display.stop()
        reap_orphans(set())
        if args.keep_temp:
            print("temp files kept in %s" % tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)
    return 0


# ---------------------------------------------------------------- report

def loadavg():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


def med(xs):
    return statistics.median(xs) if xs else None


def fmt_ms(x):
    return "   n/a" if x is None else "%8.1f ms" % x


def fmt_mib(kib):
    return "   n/a" if kib is None else "%8.1f MiB" % (kib / 1024.0)


def check_tools(args):
    missing = []
    need = list(TOOLS)
    if not os.environ.get("DISPLAY"):
        need += DISPLAY_TOOLS
    for cmd, pkg in need:
        if shutil.which(cmd) is None:
            missing.append(pkg)
    if args.only in ("both", "chromium") and not os.access(args.chromium, os.X_OK):
        missing.append("chromium")
    if not os.path.exists(FAKE):
        raise BenchError("fake server not found at %s" % FAKE)
    if missing:
        raise BenchError("missing tools; install them with:\n"
                         "    apt-get update && apt-get install -y %s"
                         % " ".join(sorted(set(missing))))
    if args.only in ("both", "program"):
        if not os.path.isfile(args.binary) or not os.access(args.binary, os.X_OK):
            raise BenchError("program binary not found: %s (build it first, or "
                             "pass --binary PATH, or --only chromium)" % args.binary)


def main():
    global VERBOSE
    ap = argparse.ArgumentParser(
        description="Zentrova launch/response/close/memory bench vs Chromium")
    ap.add_argument("--runs", type=int, default=7, help="runs of each (default 7)")
    ap.add_argument("--binary", default=os.path.join(REPO, "build", "app", "zentrova"),
                    help="program binary (default: build/app/zentrova in the repo)")
    ap.add_argument("--chromium", default="/usr/bin/chromium")
    ap.add_argument("--ids", type=int, default=5, help="IDs typed per launch for (b)")
    ap.add_argument("--only", choices=("both", "program", "chromium"), default="both")
    ap.add_argument("--no-page-window", dest="page_window", action="store_false",
                    help="skip (e), the close with a page window open")
    ap.add_argument("--warmup", type=int, default=1,
                    help="untimed launches of each first, to warm the disk cache")
    ap.add_argument("--idle", type=float, default=5.0,
                    help="seconds idle on the home page before (d)")
    ap.add_argument("--grace", type=float, default=2.0,
                    help="seconds after exit before the second leftover check")
    ap.add_argument("--timeout", type=float, default=60.0,
                    help="limit for launch and exit waits, seconds")
    ap.add_argument("--keep-temp", action="store_true")
    ap.add_argument("--verbose", "-v", action="store_true")
    g = ap.add_argument_group("playback and windows (each on the bench's own site)")
    g.add_argument("--playback", nargs="?", const="mp4,mse", metavar="MODES",
                   help="frames and CPU while a 1080p60 clip plays: mp4 (a file), "
                   "mse (fMP4 segments through Media Source Extensions); default both")
    g.add_argument("--pairs", type=int, default=2,
                   help="playback runs of each subject, alternating (default 2)")
    g.add_argument("--warm", type=float, default=3.0,
                   help="seconds of playing before measuring (default 3)")
    g.add_argument("--measure", type=float, default=20.0,
                   help="seconds measured (default 20)")
    g.add_argument("--long-playback", nargs="?", type=float, const=30.0,
                   metavar="MINUTES", help="the program plays for MINUTES (default 30); "
                   "its Pss every --long-every minutes")
    g.add_argument("--long-every", type=float, default=5.0, metavar="MINUTES")
    g.add_argument("--long-mode", choices=("mp4", "mse"), default="mp4")
    g.add_argument("--windows", action="store_true",
                   help="launch -> window shown and -> home asked for, close -> exit "
                   "(plain, page window, download), second start -> window, and the "
                   "longest stall of a second window while the first closes; --runs runs")
    g.add_argument("--settle", type=float, default=1.0,
                   help="seconds a page is left to settle before the next step")
    g.add_argument("--stall-span", type=float, default=3.5,
                   help="seconds of keys after the close request (default 3.5)")
    g.add_argument("--env", action="append", default=[], metavar="KEY=VALUE",
                   help="environment for every program start (repeat); "
                   "QTWEBENGINE_CHROMIUM_FLAGS is added to the bench's own flags")
    g.add_argument("--variant", action="append", default=[],
                   metavar="NAME:KEY=VALUE[;KEY=VALUE]",
                   help="a further program configuration measured in the same run, "
                   "after the plain one (repeat); e.g. sw:QT_QUICK_BACKEND=software")
    g.add_argument("--window-size", default="1280x800", metavar="WxH")
    g.add_argument("--media-dir", default=os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
        "zentrova-bench", "media-v1"), help="where the clip is made and kept")
    g.add_argument("--clip-seconds", type=int, default=30)
    args = ap.parse_args()
    VERBOSE = args.verbose
    args.binary = os.path.abspath(args.binary)
    if args.runs < 1 or args.ids < 1:
        ap.error("--runs and --ids must be at least 1")
    try:
        args.window_size = tuple(int(x) for x in args.window_size.split("x"))
        assert len(args.window_size) == 2
        args.env = parse_env(args.env)
    except (ValueError, AssertionError):
        ap.error("--window-size takes WxH")
    except BenchError as e:
        ap.error(str(e))
    if args.playback:
        args.playback = [m for m in args.playback.split(",") if m]
        if not args.playback or set(args.playback) - {"mp4", "mse"}:
            ap.error("--playback takes mp4, mse or mp4,mse")
    new = bool(args.playback or args.long_playback or args.windows)

    # Signals become exceptions so the finally blocks clean up.
    def on_signal(signum, _frame):
        raise KeyboardInterrupt("signal %d" % signum)
    signal.signal(signal.SIGTERM, on_signal)

    try:
        check_tools(args)
    except BenchError as e:
        print("bench: %s" % e, file=sys.stderr)
        return 2

    # Orphans of a run (engine helpers that outlive the program) become our
    # children, so they can be found, reported and reaped.
    _libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)

    if new:
        if (args.playback or args.long_playback) and not shutil.which("ffmpeg"):
            print("bench: ffmpeg is missing; apt-get install -y ffmpeg", file=sys.stderr)
            return 2
        return new_modes(args)

    tmp = tempfile.mkdtemp(prefix="zentrova-bench-")
    os.chmod(tmp, 0o700)
    display = server = keys = None
    prog, chrom, prog_pw = [], [], []
    try:
        if args.only in ("both", "program"):
            args.snapshot = snapshot_binary(args.binary, tmp)
        display = Display(tmp)
        srvdir = os.path.join(tmp, "server")
        os.mkdir(srvdir, 0o700)
        server = FakeServer(srvdir)
        keys = KeySender()
        do_p = args.only in ("both", "program")
        do_c = args.only in ("both", "chromium")
        print("load average at start: %s" % loadavg(), flush=True)
        print("display %s%s; fake server ports %s/%s; %d runs each; Return sent via %s"
              % (display.name, " (own Xvfb + openbox)" if display.own else "",
                 server.tport, server.oport, args.runs, keys.method), flush=True)
        if do_c:
            print("chromium: %s" % run_out([args.chromium, "--version"],
                                            timeout=30).strip(), flush=True)
        for w in range(args.warmup):
            if do_p:
                program_run(args, server, display, keys, tmp, 90 + w, warm=True)
            if do_c:
                chromium_run(args, server, display, tmp, 90 + w, warm=True)
        for i in range(args.runs):
            if do_p:
                r = program_run(args, server, display, keys, tmp, i)
                prog.append(r)
                print("run %d program : a %.1f ms, d %.1f MiB (%d procs, %d outside "
                      "sharers, pages once %s), b %s ms, "
                      "c %.1f ms (exit %s, left %d at exit / %d after %.0f s)"
                      % (i + 1, r["a"], r["d"] / 1024.0, r["nproc"],
                         r["sharers"], fmt_mib(r["uniq"]).strip(),
                         "/".join("%.1f" % x for x in r["b"]), r["c"], r["exit"],
                         len(r["left_at_exit"]), len(r["left_after"]), args.grace),
                      flush=True)
                if args.page_window:
                    r = program_page_window_run(args, server, display, tmp, i)
                    prog_pw.append(r)
                    print("run %d program : e %.1f ms (exit %s, left %d at exit / %d "
                          "after %.0f s)"
                          % (i + 1, r["e"], r["exit"], len(r["left_at_exit"]),
                             len(r["left_after"]), args.grace), flush=True)
            if do_c:
                r = chromium_run(args, server, display, tmp, i)
                chrom.append(r)
                print("run %d chromium: a %.1f ms, d %.1f MiB (%d procs, %d outside "
                      "sharers, pages once %s)"
                      % (i + 1, r["a"], r["d"] / 1024.0, r["nproc"],
                         r["sharers"], fmt_mib(r["uniq"]).strip()), flush=True)
    except BenchError as e:
        print("bench: %s" % e, file=sys.stderr)
        return 1
    except (OSError, subprocess.SubprocessError) as e:
        print("bench: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("bench: interrupted", file=sys.stderr)
        return 130
    finally:
        if keys:
            keys.close()
        if server:
            server.stop()
        if display:
            display.stop()
        reap_orphans(set())
        if args.keep_temp:
            print("temp files kept in %s" % tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)

    print()
    print("load average at end: %s (figures are skewed when other work "
          "shares the CPUs)" % loadavg())
    print("medians over %d runs" % args.runs)
    pa = med([r["a"] for r in prog])
    pb = med([x for r in prog for x in r["b"]])
    pc = med([r["c"] for r in prog])
    pd = med([r["d"] for r in prog])
    ca = med([r["a"] for r in chrom])
    cd = med([r["d"] for r in chrom])

    def verdict(ok):
        return "meets" if ok else "MISSES"

    if prog:
        print("  (a) launch -> home request   program  %s" % fmt_ms(pa))
    if chrom:
        print("  (a) launch -> home request   chromium %s" % fmt_ms(ca))
    if prog and chrom:
        ra = pa / ca
        print("      ratio %.2fx   target <= 0.5x: %s" % (ra, verdict(ra <= 0.5)))
    if prog:
        nb = sum(len(r["b"]) for r in prog)
        print("  (b) Return -> clips request  program  %s  (%d IDs; min %.1f, max %.1f)"
              "   target < 30 ms: %s"
              % (fmt_ms(pb), nb, min(x for r in prog for x in r["b"]),
                 max(x for r in prog for x in r["b"]), verdict(pb < 30)))
        left_exit = sum(len(r["left_at_exit"]) for r in prog)
        left_after = [r["left_after"] for r in prog if r["left_after"]]
        codes = sorted(set(r["exit"] for r in prog))
        print("  (c) close -> exit            program  %s  (wmctrl's own run %.1f ms "
              "included)   exit codes %s"
              % (fmt_ms(pc), med([r["wmctrl"] for r in prog]), codes))
        print("      processes left: %d in all runs at the moment of exit, "
              "%d after %.0f s   target < 300 ms, none left: %s"
              % (left_exit, sum(len(x) for x in left_after), args.grace,
                 verdict(pc < 300 and not left_after)))
        for x in left_after:
            print("      leftover: %s" % ", ".join("%d %s" % p for p in x))
        print("      process tree size %s" % sorted(set(r["tree_size"] for r in prog)))
    if prog_pw:
        left_after = [r["left_after"] for r in prog_pw if r["left_after"]]
        print("  (e) close, page window open  program  %s  exit codes %s, processes left "
              "after %.0f s: %d"
              % (fmt_ms(med([r["e"] for r in prog_pw])),
                 sorted(set(r["exit"] for r in prog_pw)), args.grace,
                 sum(len(x) for x in left_after)))
        print("      (a same-site window.open page, its renderer shared with the main window)")
        for x in left_after:
            print("      leftover: %s" % ", ".join("%d %s" % p for p in x))
    def mem_line(name, rs, m):
        print("  (d) Pss idle on home page    %-8s %s  (%s processes)"
              % (name, fmt_mib(m),
                 "/".join(sorted(set(str(r["nproc"]) for r in rs)))))
        alone = [r["d"] for r in rs if not r["sharers"]]
        if len(alone) < len(rs):
            print("      warning: in %d of %d runs other processes mapped the same "
                  "engine library, which lowers Pss; runs without: %s"
                  % (len(rs) - len(alone), len(rs),
                     ("median %s (%d runs)" % (fmt_mib(med(alone)).strip(),
                                               len(alone))) if alone else "none"))
    uniq_p = med([r["uniq"] for r in prog if r["uniq"]])
    uniq_c = med([r["uniq"] for r in chrom if r["uniq"]])
    if prog:
        mem_line("program", prog, pd)
    if chrom:
        mem_line("chromium", chrom, cd)
    if prog and chrom:
        rd = pd / cd
        print("      ratio %.2fx   target <= 0.6x: %s" % (rd, verdict(rd <= 0.6)))
    once = []
    if uniq_p:
        once.append("program %s" % fmt_mib(uniq_p).strip())
    if uniq_c:
        once.append("chromium %s" % fmt_mib(uniq_c).strip())
    if uniq_p and uniq_c:
        once.append("ratio %.2fx" % (uniq_p / uniq_c))
    if once:
        print("      tree's resident pages counted once (not lowered by outside "
              "sharers): " + ", ".join(once))
    return 0


if __name__ == "__main__":
    sys.exit(main())
