"""The command line: the options, the check for the tools a run needs, and the
choice of run; bench/bench.py calls main()."""

import argparse
import os
import shutil
import signal
import sys

from . import common
from .common import FAKE, PR_SET_CHILD_SUBREAPER, REPO, BenchError, _libc
from .launch import parse_env
from .modes import default_mode, new_modes

TOOLS = [  # (command, Debian package)
    ("xdotool", "xdotool"),
    ("wmctrl", "wmctrl"),
    ("openssl", "openssl"),
]
DISPLAY_TOOLS = [("Xvfb", "xvfb"), ("openbox", "openbox")]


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
    if args.only == "firefox" and not os.access(args.firefox, os.X_OK):
        missing.append("firefox-esr")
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
    ap = argparse.ArgumentParser(
        description="Zentrova launch/response/close/memory bench vs Chromium")
    ap.add_argument("--runs", type=int, default=7, help="runs of each (default 7)")
    ap.add_argument("--binary", default=os.path.join(REPO, "build", "app", "zentrova"),
                    help="program binary (default: build/app/zentrova in the repo)")
    ap.add_argument("--chromium", default="/usr/bin/chromium")
    ap.add_argument("--firefox", default="/usr/bin/firefox-esr",
                    help="Firefox for the playback figures (default /usr/bin/firefox-esr; "
                    "left out when missing)")
    ap.add_argument("--ids", type=int, default=5, help="IDs typed per launch for (b)")
    ap.add_argument("--only", choices=("both", "program", "chromium", "firefox"),
                    default="both", help="both: the program and the browsers (Firefox "
                    "in the playback run only)")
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
    g = ap.add_argument_group("playback and windows (each on the bench's own site)")
    g.add_argument("--playback", nargs="?", const="mp4,mse", metavar="MODES",
                   help="frames and CPU while a 1080p60 clip plays: mp4 (a file), "
                   "mse (fMP4 segments through Media Source Extensions); default both")
    g.add_argument("--pairs", type=int, default=2,
                   help="playback runs of each subject, alternating (default 2)")
    g.add_argument("--warm", type=float, default=3.0,
                   help="seconds of playing before measuring (default 3)")
    g.add_argument("--measure", type=float, default=20.0,
                   help="seconds measured (default 20)")
    g.add_argument("--long-playback", nargs="?", type=float, const=30.0,
                   metavar="MINUTES", help="the program plays for MINUTES (default 30); "
                   "its Pss every --long-every minutes")
    g.add_argument("--long-every", type=float, default=5.0, metavar="MINUTES")
    g.add_argument("--long-mode", choices=("mp4", "mse"), default="mp4")
    g.add_argument("--windows", action="store_true",
                   help="launch -> window shown and -> home asked for, close -> exit "
                   "(plain, page window, download), second start -> window, and the "
                   "longest stall of a second window while the first closes; --runs runs")
    g.add_argument("--settle", type=float, default=1.0,
                   help="seconds a page is left to settle before the next step")
    g.add_argument("--stall-span", type=float, default=3.5,
                   help="seconds of keys after the close request (default 3.5)")
    g.add_argument("--env", action="append", default=[], metavar="KEY=VALUE",
                   help="environment for every program start (repeat); "
                   "QTWEBENGINE_CHROMIUM_FLAGS is added to the bench's own flags")
    g.add_argument("--variant", action="append", default=[],
                   metavar="NAME:KEY=VALUE[;KEY=VALUE]",
                   help="a further program configuration measured in the same run, "
                   "after the plain one (repeat); e.g. sw:QT_QUICK_BACKEND=software")
    g.add_argument("--window-size", default="1280x800", metavar="WxH")
    g.add_argument("--media-dir", default=os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
        "zentrova-bench", "media-v1"), help="where the clip is made and kept")
    g.add_argument("--clip-seconds", type=int, default=30)
    args = ap.parse_args()
    common.VERBOSE = args.verbose
    args.binary = os.path.abspath(args.binary)
    if args.runs < 1 or args.ids < 1:
        ap.error("--runs and --ids must be at least 1")
    try:
        args.window_size = tuple(int(x) for x in args.window_size.split("x"))
        assert len(args.window_size) == 2
        args.env = parse_env(args.env)
    except (ValueError, AssertionError):
        ap.error("--window-size takes WxH")
    except BenchError as e:
        ap.error(str(e))
    if args.playback:
        args.playback = [m for m in args.playback.split(",") if m]
        if not args.playback or set(args.playback) - {"mp4", "mse"}:
            ap.error("--playback takes mp4, mse or mp4,mse")
    new = bool(args.playback or args.long_playback or args.windows)
    if args.only == "firefox" and not args.playback:
        ap.error("--only firefox: Firefox is measured in the playback run only")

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

    if new:
        if (args.playback or args.long_playback) and not shutil.which("ffmpeg"):
            print("bench: ffmpeg is missing; apt-get install -y ffmpeg", file=sys.stderr)
            return 2
        return new_modes(args)

    return default_mode(args)
