"""Start-up and exit figures of the default run: for the program (a) launch ->
home page asked for, (b) Return -> clips request, (c) close request -> exit
with what is left of its tree, and (e) the same close with a page window
open; for Chromium --app (a). (d), the memory idle on the home page, is
taken in the same runs by memory.measure_memory."""

import os
import shutil
import subprocess
import tempfile
import time

from .common import CLIPS_QUERY, WINDOW_TITLE, BenchError, log, run_out
from .launch import Launch, fresh_env, program_start
from .memory import measure_memory
from .proc import reap_orphans
from .server import is_twitch_get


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
