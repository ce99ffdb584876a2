"""CPU accounting by process kind, for the playback figures: utime + stime of
every process of a tree from /proc, sampled every second over an interval,
whole and by the engine's own name for each process (Chromium's --type=
switch: browser, renderer, gpu, utility, zygote; Firefox's kind word: tab,
rdd, socket, forkserver, and gpu and utility as Chromium's), which the window
figures also use to find a page's renderer."""

import os
import threading
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
KINDS = ("browser", "renderer", "gpu", "utility", "zygote",
         "tab", "rdd", "socket", "forkserver", "other")
# Firefox's children carry -contentproc and end their arguments with their
# kind: tab (a content process, pages), rdd (media decoding), socket (the
# network), forkserver (which forks the others, as Chromium's zygote does);
# gpu and utility mean what Chromium's do. Others (e.g. the crash helper,
# which is a program of its own) count as other.
FIREFOX_KINDS = ("tab", "rdd", "gpu", "utility", "socket", "forkserver")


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
    """The engine's own name for a process (its --type= switch, or Firefox's
    kind word); the process we started is the browser process, as Chromium's
    and Firefox's are."""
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
    if "-contentproc" in argv:
        words = [a for a in argv if a]
        if words[-1] in FIREFOX_KINDS:
            return words[-1]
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
