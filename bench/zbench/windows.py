"""Window figures (--windows), on the bench's own site: launch -> window shown
and -> home page asked for, close -> exit plain, with a page window open and
with a download running, second start -> its window shown, and the longest
stall of a second window while the first closes (plain, and with the first
one's renderer stopped); with their medians."""

import os
import signal
import threading
import time

from .common import CLIPS_QUERY, BenchError, log, run_ok, run_out
from .cpu import proc_kind
from .launch import Run
from .report import fmt_ms, loadavg, med
from .server import bench_lines, is_twitch_get, set_home, wait_bench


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
    # Firefox is a playback subject only; these figures compare with Chromium.
    subjects = [s for s in subjects if not s.firefox]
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
