#!/usr/bin/python3
"""Start-up, response, shutdown and memory figures for Zentrova, against
Debian's Chromium in --app mode on the same fake Twitch (loopback only).

Usage:
    python3 bench/bench.py [--runs N] [--binary PATH] [--ids K]
                           [--only both|program|chromium|firefox] [--warmup W]
                           [--idle SECONDS] [--no-page-window] [--keep-temp]
                           [--verbose]
    python3 bench/bench.py --playback [MODES] [--pairs N] [--env K=V]...
                           [--variant NAME:K=V[;K=V]]... [--firefox PATH]
    python3 bench/bench.py --long-playback [MINUTES]
    python3 bench/bench.py --windows [--runs N]

Figures (medians over N runs, program and Chromium runs alternating):
  (a) launch -> first "GET / " of the home page at the fake server
  (b) Return key sent -> request of /<ID>/clips?filter=clips&range=all
      (K IDs per launch, typed into the program's entry box)
  (c) close request (wmctrl -c) -> process exit, and processes of the
      program's tree still alive afterwards
  (d) sum of Pss over the whole process tree, idle on the home page;
      Pss drops when other processes map the same libraries (other engine
      instances running at the same time), so the runs where that happened
      are flagged, and the tree's resident pages counted once are printed
      beside it
  (e) as (c), in a run of its own, with a page window open that the main
      window's page opened with window.open on the same site (so the two
      pages share one renderer); --no-page-window skips it
(a) and (d) are also taken for Chromium, and the ratios printed.
(b) sends Return through libxdo, timestamped right before the key goes out;
(c) is timed from the start of `wmctrl -c`, its own run time included.

Playback and window figures (each selected by its flag, on zbench/fake_site.py:
the same fake Twitch plus the pages and the clip they need; program starts
and Chromium --app starts alternate, both windows resized to --window-size;
the playback run alternates Firefox ESR with them too, where --firefox is
installed, and says so and goes on without it where not):
  --playback [mp4|mse|mp4,mse] --pairs N
      a 1080p60 H.264 High + AAC clip (30 s, ~6 Mbit/s; ffmpeg's testsrc2
      and a tone, made once into --media-dir) plays muted and looping in a
      <video> that fills the page: as a file (mp4), or cut into 2 s fMP4
      segments that the page's own small player fetches and appends
      through Media Source Extensions, 10 s ahead of the playhead (mse).
      After --warm s of playing, over --measure s: frames shown per second
      and the share dropped (the page's getVideoPlaybackQuality(), reported
      to the site every 250 ms), and CPU seconds per second of the whole
      process tree (utime + stime from /proc, sampled every second) and per
      process kind (the started process is the browser process; the rest by
      their --type=: renderer, gpu, utility, zygote; a multi-threaded
      "zygote" is a renderer Qt's engine forked from it; Firefox's children,
      which carry -contentproc, by the kind word that ends their arguments:
      tab (pages), rdd (media decoding), socket (network), forkserver, gpu,
      utility). The load
      average is printed beside each figure, and the summary gives each
      subject's CPU as a ratio to Chromium's.
      Firefox runs on a fresh profile (-profile DIR -no-remote -new-instance)
      whose user.js resolves every host name to 127.0.0.1 and turns off what
      would reach the network on its own (updates, telemetry, studies,
      remote settings, safe browsing, captive portal, DoH, prefetch, push,
      first-run pages, crash reports), lets the muted clip play by itself,
      and hides the toolbars so the page fills the window as in --app. It
      opens https://www.twitch.tv:PORT/, the fake site's own port, and takes
      the site's certificate (self-signed, CA:TRUE, so no imported root
      could make it valid for a server) from an exception for that
      certificate on that port in the profile's cert_override.txt.
  --long-playback [MINUTES]   (default 30)
      the program plays the clip for MINUTES; the Pss of its tree every
      --long-every minutes (5), with the frames since the line before.
  --windows  (--runs N)
      launch -> window shown (the window manager's frame mapped, from the X
      server's MapNotify, read by a thread blocked on its own connection),
      launch -> home page asked for, close request -> exit plain, with a
      page window open and with a download in progress (a slow 50 MB one);
      second start -> its window shown; and the longest stall of a second
      window while the first closes, plain and with the first window's
      renderer stopped (SIGSTOP). For the stall, both windows show a page
      that reports every keydown to the site and ticks every 100 ms; the
      first window's renderer is the one whose stop ends that page's ticks.
      Keys go to the second window's page every 10 ms (XTEST through libxdo)
      from 0.5 s before the close request (wmctrl -c) to --stall-span s
      after it; a key reaches the page only through the GUI thread, so the
      longest time from a key sent to its report at the site is the longest
      stall. Chromium's second window shows another site, since recent
      Chromium shares one renderer among same-site windows.
  --env KEY=VALUE (repeat) sets the program's environment in every run
  (QTWEBENGINE_CHROMIUM_FLAGS is added to the bench's own flags), and
  --variant NAME:KEY=VALUE[;KEY=VALUE] (repeat) adds a program configuration
  measured in the same run, e.g. levers such as QT_QUICK_BACKEND=software,
  QT_XCB_GL_INTEGRATION=none or QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu.
  A configuration that fails (a crash at start) is reported and the run
  goes on.

Needs Debian packages: xvfb openbox xdotool wmctrl chromium openssl
(and ffmpeg for the playback figures, firefox-esr for Firefox's).
Without $DISPLAY it runs its own Xvfb and openbox (wmctrl -c needs a
window manager). Each run gets a fresh copy of the binary (the program
keeps its settings beside its executable), and fresh HOME/XDG folders,
so the engine profile starts cold, like Chromium's fresh --user-data-dir.

The code is the package zbench/ beside this file, one module per concern:
  startup.py   (a), (b), (c), (e): start-up, Enter, close
  memory.py    (d): Pss of the tree, its pages counted once
  playback.py  --playback and --long-playback
  windows.py   --windows: window shown, close in three states, stall
  report.py    formats and the default run's summary with its targets
  cpu.py       CPU per process kind    proc.py   process trees, reaping
  launch.py    program and Chromium starts, subjects, --variant
  firefox.py   Firefox's profile (prefs, certificate) and command line
  server.py    the fake server's lines and the site's reports
  fake_site.py the bench's site (a process of its own)
  display.py   Xvfb + openbox          x11.py    keys, mapped windows
  media.py     the clip (ffmpeg)       common.py paths, errors, commands
  modes.py     the two kinds of run    cli.py    options, tool check
"""

import sys

from zbench.cli import main

if __name__ == "__main__":
    sys.exit(main())
