"""The bench's side of the fake Twitch (tests/support/fake_twitch.py) and of
its own site (fake_site.py, which runs as a process of its own): starting it,
the request lines it prints, each stamped with the bench's clock as it is
read, waiting for one; the home page the site serves next, and the reports
its pages send back (playback quality, keys, ticks)."""

import os
import subprocess
import threading
import time
import urllib.parse

from .common import FAKE, PYTHON, BenchError, die_with_parent, log


class FakeServer:
    def __init__(self, workdir, script=FAKE, extra=()):
        self.lines = []  # (monotonic time read, line)
        self.cond = threading.Condition()
        self.errlog = open(os.path.join(workdir, "fake_twitch.err"), "wb")
        # The certificate it makes at start, which Firefox is told to accept.
        self.cert = os.path.join(workdir, "cert.pem")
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
