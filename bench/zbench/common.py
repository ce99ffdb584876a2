"""What every module of the bench shares: where the repository and the fake
servers are, the program's window title and the clips query it asks for, the
bench's error, the --verbose log, and running helper commands (ones that die
with the bench, ones whose success or output is wanted)."""

import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import time

# This file is bench/zbench/common.py; the repository is three levels up.
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FAKE = os.path.join(REPO, "tests", "support", "fake_twitch.py")
SITE = os.path.join(REPO, "bench", "zbench", "fake_site.py")
CLIPS_QUERY = "/clips?filter=clips&range=all"
WINDOW_TITLE = "Zentrova"
# Debian's interpreter, which the fake server is written for.
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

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
