"""The bench's own ways into the X server: keys sent through libxdo, stamped
right before they go out, and top-level windows as the server maps them,
stamped by a thread blocked on a connection of its own."""

import ctypes
import ctypes.util
import os
import select
import subprocess
import threading
import time

from .common import BenchError, log


class KeySender:
    """Sends the timed Return through libxdo (xdotool's own library), so the
    timestamp is taken right before the key goes out; spawning the xdotool
    command costs ~20 ms, which would swamp a 30 ms figure."""

    def __init__(self):
        self.xdo = None
        path = ctypes.util.find_library("xdo") or "libxdo.so.3"
        try:
            self.lib = ctypes.CDLL(path)
            self.lib.xdo_new.restype = ctypes.c_void_p
            self.lib.xdo_new.argtypes = [ctypes.c_char_p]
            self.lib.xdo_send_keysequence_window.argtypes = [
                ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p, ctypes.c_uint]
            self.lib.xdo_free.argtypes = [ctypes.c_void_p]
            self.xdo = self.lib.xdo_new(os.environ["DISPLAY"].encode())
        except (OSError, AttributeError):
            self.xdo = None
        self.method = "libxdo" if self.xdo else "xdotool key (includes its start-up)"

    def send_return(self):
        """Returns the monotonic time right before the key is sent."""
        return self.send_key("Return")

    def send_key(self, name):
        """Sends one key to the focused window; returns the monotonic time
        right before it went out."""
        if self.xdo:
            t = time.monotonic()
            self.lib.xdo_send_keysequence_window(self.xdo, 0, name.encode(), 0)
            return t
        t = time.monotonic()
        subprocess.run(["xdotool", "key", "--delay", "0", name], timeout=10)
        return t

    def close(self):
        if self.xdo:
            self.lib.xdo_free(self.xdo)
            self.xdo = None


class XWatch:
    """Top-level windows as the X server maps them, each stamped when the
    event is read: a thread blocks on a connection of its own that listens
    to the root window's SubstructureNotify, so the time is not that of a
    poll. A window manager maps its frame around the client, so the frame's
    MapNotify is the moment the window appears; the client inside it (the
    window with WM_STATE) gives the owner's _NET_WM_PID."""

    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19

    def __init__(self):
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        x = ctypes.CDLL(path)
        vp, ul = ctypes.c_void_p, ctypes.c_ulong
        x.XOpenDisplay.restype = vp
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ul
        x.XDefaultRootWindow.argtypes = [vp]
        x.XSelectInput.argtypes = [vp, ul, ctypes.c_long]
        x.XFlush.argtypes = [vp]
        x.XPending.argtypes = [vp]
        x.XNextEvent.argtypes = [vp, vp]
        x.XConnectionNumber.argtypes = [vp]
        x.XInternAtom.restype = ul
        x.XInternAtom.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [vp, ul, ctypes.POINTER(ul), ctypes.POINTER(ul),
                                 ctypes.POINTER(ctypes.POINTER(ul)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [
            vp, ul, ul, ctypes.c_long, ctypes.c_long, ctypes.c_int, ul,
            ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ul),
            ctypes.POINTER(ul), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [vp]
        x.XCloseDisplay.argtypes = [vp]
        self.x = x
        # A window that vanishes while we look at it is no reason to exit,
        # which is what Xlib's default error handler would do.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, vp, vp)
        self._on_error = handler_type(lambda _d, _e: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler(self._on_error)
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            raise BenchError("cannot open display %s" % os.environ.get("DISPLAY"))
        self.root = x.XDefaultRootWindow(self.dpy)
        self.atoms = {n: x.XInternAtom(self.dpy, n.encode(), 0)
                      for n in ("WM_STATE", "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING")}
        x.XSelectInput(self.dpy, self.root, self.SUBSTRUCTURE_NOTIFY_MASK)
        x.XFlush(self.dpy)
        self.maps = []  # (time, frame, client, pid, title)
        self.cond = threading.Condition()
        self._stop = False
        self.thread = threading.Thread(target=self._loop, daemon=True)
        self.thread.start()

    def _prop(self, win, atom, kind):
        x, ul = self.x, ctypes.c_ulong
        at, fmt, n, after = ul(), ctypes.c_int(), ul(), ul()
        data = ctypes.c_void_p()
        if x.XGetWindowProperty(self.dpy, win, atom, 0, 1024, 0, 0, ctypes.byref(at),
                                ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                                ctypes.byref(data)) != 0 or not data.value:
            return None
        try:
            if at.value == 0 or n.value == 0:
                return None
            if kind == "card":
                return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            return ctypes.string_at(data, n.value).decode("utf-8", "replace")
        finally:
            x.XFree(data)

    def _children(self, win):
        ul = ctypes.c_ulong
        r, p, n = ul(), ul(), ctypes.c_uint()
        kids = ctypes.POINTER(ul)()
        if not self.x.XQueryTree(self.dpy, win, ctypes.byref(r), ctypes.byref(p),
                                 ctypes.byref(kids), ctypes.byref(n)):
            return []
        out = [kids[i] for i in range(n.value)]
        if kids:
            self.x.XFree(kids)
        return out

    def _client(self, frame):
        todo = [(frame, 0)]
        while todo:
            w, depth = todo.pop(0)
            if self._prop(w, self.atoms["WM_STATE"], "raw") is not None:
                return w
            if depth < 3:
                todo.extend((c, depth + 1) for c in self._children(w))
        return frame

    def _loop(self):
        ev = (ctypes.c_long * 24)()
        fd = self.x.XConnectionNumber(self.dpy)
        while not self._stop:
            if self.x.XPending(self.dpy) == 0:
                select.select([fd], [], [], 0.1)
                continue
            self.x.XNextEvent(self.dpy, ctypes.byref(ev))
            t = time.monotonic()
            # XMapEvent: type, serial, send_event, display, event, window, override_redirect
            if (ev[0] & 0xffffffff) != self.MAP_NOTIFY or ev[4] != self.root \
                    or (ev[6] & 0xffffffff):
                continue
            frame = ev[5] & 0xffffffffffffffff
            client = self._client(frame)
            pid = self._prop(client, self.atoms["_NET_WM_PID"], "card") or 0
            title = self._prop(client, self.atoms["_NET_WM_NAME"], "text") or ""
            log("X map %#x client %#x pid %d %r" % (frame, client, pid, title))
            with self.cond:
                self.maps.append((t, frame, client, pid, title))
                self.cond.notify_all()

    def wait_map(self, after, pids, timeout):
        """First map at or after `after` of a window of one of `pids` (a
        window that gives no pid counts too); (time, client) or None."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for t, _f, client, pid, _title in self.maps:
                    if t >= after and (pid in pids or pid == 0):
                        return t, client
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def close(self):
        self._stop = True
        self.thread.join(2)
        self.x.XCloseDisplay(self.dpy)
