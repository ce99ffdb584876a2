"""Processes from /proc: the whole process table, the process tree of one run
(its descendants, orphans re-parented to the bench, which is a child
subreaper, and anything carrying the run's environment token), and killing
and reaping what a run left behind."""

import os
import signal
import time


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
