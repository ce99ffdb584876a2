"""How figures are printed: medians, milliseconds and MiB, the load average
printed beside them; and the summary of the default run (start-up, Enter,
close and memory, with their targets). The playback and window figures print
their own summaries."""

import statistics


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


def summary(args, prog, chrom, prog_pw):
    """The default run's figures: medians over its runs, with the targets."""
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
