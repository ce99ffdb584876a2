#!/usr/bin/python3
"""Start-up, response, shutdown and memory figures for Zentrova, against
Debian's Chromium in --app mode on the same fake Twitch (loopback only).

Usage:
    python3 bench/bench.py [--runs N] [--binary PATH] [--ids K]
                           [--only both|program|chromium] [--warmup W]
                           [--idle SECONDS] [--no-page-window] [--keep-temp]
                           [--verbose]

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

Needs Debian packages: xvfb openbox xdotool wmctrl chromium openssl.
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

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAKE = os.path.join(REPO, "tests", "support", "fake_twitch.py")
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
    def __init__(self, workdir):
        self.lines = []  # (monotonic time read, line)
        self.cond = threading.Condition()
        self.errlog = open(os.path.join(workdir, "fake_twitch.err"), "wb")
        self.proc = subprocess.Popen(
            [PYTHON, FAKE, "--workdir", workdir],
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
        if self.xdo:
            t = time.monotonic()
            self.lib.xdo_send_keysequence_window(self.xdo, 0, b"Return", 0)
            return t
        t = time.monotonic()
        subprocess.run(["xdotool", "key", "--delay", "0", "Return"], timeout=10)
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
    args = ap.parse_args()
    VERBOSE = args.verbose
    args.binary = os.path.abspath(args.binary)
    if args.runs < 1 or args.ids < 1:
        ap.error("--runs and --ids must be at least 1")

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
