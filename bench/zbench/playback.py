"""Playback figures, on the bench's own site: --playback, frames shown and
dropped and CPU per process kind while the clip plays muted and looping, as
a file or through Media Source Extensions, with their medians; and
--long-playback, the program's Pss over a long playback."""

import time

from .common import BenchError
from .cpu import KINDS, CpuMeter
from .launch import Run
from .memory import tree_pss
from .report import fmt_mib, loadavg, med
from .server import bench_lines, set_home, wait_bench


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
          "tree, then by process kind; ratio: CPU to Chromium's)" % args.pairs)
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
