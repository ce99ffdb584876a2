"""The two kinds of run, each setting up and tearing down what its figures
need: the default run (start-up, Enter, close and memory, program and
Chromium starts alternating on the fake Twitch), and the playback and window
runs (on the bench's own site, with the X window watcher and, for playback,
the clip)."""

import os
import shutil
import subprocess
import sys
import tempfile

from .common import SITE, BenchError, run_out
from .display import Display
from .launch import snapshot_binary, subjects_of
from .media import make_media
from .playback import long_playback, playback
from .proc import reap_orphans
from .report import fmt_mib, loadavg, summary
from .server import FakeServer, set_home
from .startup import chromium_run, program_page_window_run, program_run
from .windows import windows
from .x11 import KeySender, XWatch


def new_modes(args):
    """--playback, --long-playback and --windows: on the bench's own site
    (the fake Twitch plus the pages and the clip these figures need)."""
    tmp = tempfile.mkdtemp(prefix="zentrova-bench-")
    os.chmod(tmp, 0o700)
    display = server = keys = xw = None
    try:
        subjects = subjects_of(args)
        if any(s.program for s in subjects):
            args.snapshot = snapshot_binary(args.binary, tmp)
        args.codecs = ""
        media = os.path.join(tmp, "no-media")
        if args.playback or args.long_playback:
            media, args.codecs = make_media(args)
        display = Display(tmp)
        srvdir = os.path.join(tmp, "server")
        os.mkdir(srvdir, 0o700)
        args.home_file = os.path.join(tmp, "home.txt")
        set_home(args, "")
        server = FakeServer(srvdir, SITE, ["--media", media, "--home", args.home_file])
        keys = KeySender()
        xw = XWatch()
        env = (server, display, xw, tmp)
        print("load average at start: %s" % loadavg(), flush=True)
        print("display %s%s; site ports %s/%s; keys via %s"
              % (display.name, " (own Xvfb + openbox)" if display.own else "",
                 server.tport, server.oport, keys.method), flush=True)
        if any(s.chromium for s in subjects):
            print("chromium: %s" % run_out([args.chromium, "--version"], timeout=30).strip(),
                  flush=True)
        if any(s.firefox for s in subjects):
            print("firefox: %s" % run_out([args.firefox, "--version"], timeout=30).strip(),
                  flush=True)
        elif args.playback and args.only == "both":
            print("firefox: %s not found (apt-get install firefox-esr); playback goes on "
                  "without it" % args.firefox, flush=True)
        if args.playback:
            playback(args, env, subjects)
        if args.long_playback:
            long_playback(args, env, subjects)
        if args.windows:
            windows(args, env, keys, subjects)
        print("load average at end: %s" % loadavg())
    except BenchError as e:
        print("bench: %s" % e, file=sys.stderr)
        return 1
    except (OSError, subprocess.SubprocessError) as e:
        print("bench: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("bench: interrupted", file=sys.stderr)
        return 130
    finally:
        if xw:
            xw.close()
        if keys:
            keys.close()
        if server:
            server.stop()
        if display:
            display.stop()
        reap_orphans(set())
        if args.keep_temp:
            print("temp files kept in %s" % tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)
    return 0


def default_mode(args):
    """The default run: start-up, Enter, close and memory, program and
    Chromium starts alternating on the fake Twitch; then their summary."""
    tmp = tempfile.mkdtemp(prefix="zentrova-bench-")
    os.chmod(tmp, 0o700)
    display = server = keys = None
    prog, chrom, prog_pw = [], [], []
    try:
        if args.only in ("both", "program"):
            args.snapshot = snapshot_binary(args.binary, tmp)
        display = Display(tmp)
        srvdir = os.path.join(tmp, "server")
        os.mkdir(srvdir, 0o700)
        server = FakeServer(srvdir)
        keys = KeySender()
        do_p = args.only in ("both", "program")
        do_c = args.only in ("both", "chromium")
        print("load average at start: %s" % loadavg(), flush=True)
        print("display %s%s; fake server ports %s/%s; %d runs each; Return sent via %s"
              % (display.name, " (own Xvfb + openbox)" if display.own else "",
                 server.tport, server.oport, args.runs, keys.method), flush=True)
        if do_c:
            print("chromium: %s" % run_out([args.chromium, "--version"],
                                            timeout=30).strip(), flush=True)
        for w in range(args.warmup):
            if do_p:
                program_run(args, server, display, keys, tmp, 90 + w, warm=True)
            if do_c:
                chromium_run(args, server, display, tmp, 90 + w, warm=True)
        for i in range(args.runs):
            if do_p:
                r = program_run(args, server, display, keys, tmp, i)
                prog.append(r)
                print("run %d program : a %.1f ms, d %.1f MiB (%d procs, %d outside "
                      "sharers, pages once %s), b %s ms, "
                      "c %.1f ms (exit %s, left %d at exit / %d after %.0f s)"
                      % (i + 1, r["a"], r["d"] / 1024.0, r["nproc"],
                         r["sharers"], fmt_mib(r["uniq"]).strip(),
                         "/".join("%.1f" % x for x in r["b"]), r["c"], r["exit"],
                         len(r["left_at_exit"]), len(r["left_after"]), args.grace),
                      flush=True)
                if args.page_window:
                    r = program_page_window_run(args, server, display, tmp, i)
                    prog_pw.append(r)
                    print("run %d program : e %.1f ms (exit %s, left %d at exit / %d "
                          "after %.0f s)"
                          % (i + 1, r["e"], r["exit"], len(r["left_at_exit"]),
                             len(r["left_after"]), args.grace), flush=True)
            if do_c:
                r = chromium_run(args, server, display, tmp, i)
                chrom.append(r)
                print("run %d chromium: a %.1f ms, d %.1f MiB (%d procs, %d outside "
                      "sharers, pages once %s)"
                      % (i + 1, r["a"], r["d"] / 1024.0, r["nproc"],
                         r["sharers"], fmt_mib(r["uniq"]).strip()), flush=True)
    except BenchError as e:
        print("bench: %s" % e, file=sys.stderr)
        return 1
    except (OSError, subprocess.SubprocessError) as e:
        print("bench: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print("bench: interrupted", file=sys.stderr)
        return 130
    finally:
        if keys:
            keys.close()
        if server:
            server.stop()
        if display:
            display.stop()
        reap_orphans(set())
        if args.keep_temp:
            print("temp files kept in %s" % tmp)
        else:
            shutil.rmtree(tmp, ignore_errors=True)
    summary(args, prog, chrom, prog_pw)
    return 0
