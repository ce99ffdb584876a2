"""Starting what is measured: one snapshot of the program's binary, a fresh
copy of it and fresh HOME and XDG folders for every run, a started process
with its tree (Launch), the program started for the start-up figures; and for
the playback and window figures the subjects (the program, its --variant
configurations, Chromium --app, Firefox) and one start of a subject with its
window shown and placed (Run)."""

import os
import select
import shutil
import subprocess
import tempfile
import time

from .common import BenchError, die_with_parent, run_ok
from .firefox import FIREFOX_ENV, firefox_argv
from .proc import Tree, kill_pids
from .server import is_twitch_get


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


class Subject:
    """One thing measured: the program with an environment, Chromium or
    Firefox (browser names which)."""

    def __init__(self, name, browser=None, env=None):
        self.name, self.browser, self.env = name, browser, dict(env or {})
        self.chromium = browser == "chromium"
        self.firefox = browser == "firefox"
        self.program = browser is None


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
        out.append(Subject("chromium", browser="chromium"))
    if args.only in ("both", "firefox") and firefox_present(args):
        out.append(Subject("firefox", browser="firefox"))
    if args.only in ("chromium", "firefox"):
        out = [s for s in out if s.browser == args.only]
    return out


def firefox_present(args):
    """Firefox is measured in the playback run only, and where it is
    installed: the comparison with Chromium goes on without it."""
    return bool(args.playback) and os.access(args.firefox, os.X_OK)


class Run:
    """One start of a subject on a fresh profile, with its window."""

    def __init__(self, args, server, display, xw, tmp, subject, idx, wait_home=True,
                 chromium_extra=()):
        self.args, self.server, self.xw, self.subject = args, server, xw, subject
        self.rundir = tempfile.mkdtemp(prefix="%s-%02d-" % (subject.name, idx), dir=tmp)
        token = "zr-%d-%s-%d" % (os.getpid(), subject.name, idx)
        w, h = args.window_size
        if subject.firefox:
            self.env = fresh_env(self.rundir, token, FIREFOX_ENV)
            self.argv = firefox_argv(args, server, self.rundir)
        elif subject.chromium:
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
