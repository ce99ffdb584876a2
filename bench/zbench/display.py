"""The X display the runs use: $DISPLAY when it is set (it needs a window
manager, since closing goes through wmctrl -c), or an Xvfb and openbox of
the bench's own."""

import os
import subprocess
import time

from .common import BenchError, die_with_parent, run_ok


class Display:
    def __init__(self, workdir):
        self.procs = []
        self.own = "DISPLAY" not in os.environ or not os.environ["DISPLAY"]
        if self.own:
            n = 90
            while os.path.exists("/tmp/.X%d-lock" % n) or \
                    os.path.exists("/tmp/.X11-unix/X%d" % n):
                n += 1
            self.name = ":%d" % n
            xlog = open(os.path.join(workdir, "xvfb.log"), "wb")
            self.procs.append(subprocess.Popen(
                ["Xvfb", self.name, "-screen", "0", "1600x1000x24", "-noreset",
                 "-nolisten", "tcp"], stdin=subprocess.DEVNULL, stdout=xlog,
                stderr=subprocess.STDOUT, preexec_fn=die_with_parent))
            os.environ["DISPLAY"] = self.name
            self._wait(lambda: run_ok(["xdotool", "getdisplaygeometry"]),
                       15, "Xvfb did not start (see %s)" % xlog.name)
            olog = open(os.path.join(workdir, "openbox.log"), "wb")
            self.procs.append(subprocess.Popen(
                ["openbox"], stdin=subprocess.DEVNULL, stdout=olog,
                stderr=subprocess.STDOUT, preexec_fn=die_with_parent))
        else:
            self.name = os.environ["DISPLAY"]
        self._wait(lambda: run_ok(["wmctrl", "-m"]), 15,
                   "no window manager on display %s (wmctrl -c needs one; "
                   "start openbox, or unset DISPLAY to let the bench run its own "
                   "Xvfb and openbox)" % self.name)

    @staticmethod
    def _wait(fn, timeout, err):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if fn():
                return
            time.sleep(0.1)
        raise BenchError(err)

    def pids(self):
        return [p.pid for p in self.procs]

    def stop(self):
        for p in reversed(self.procs):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
