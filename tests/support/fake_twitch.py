#!/usr/bin/python3
"""Fake https Twitch on loopback, for tests and the bench.

Usage:
    python3 fake_twitch.py --workdir DIR [--listen-fds T,O] [--ignore-stdin] [--verbose]

DIR must exist and be private; the self-signed certificate and key are
written there. Two TLS listeners on ephemeral ports of 127.0.0.1:
  twitch  stands for www.twitch.tv
  other   catch-all for every other host, so a stray request stays on
          loopback and is visible to the test
--listen-fds takes the two listening sockets (twitch, other) ready-made
from the caller instead, who then knows the ports before starting us.

stdout (each line flushed at once):
    READY <twitch_port> <other_port>
    REQ <twitch|other> <Host header or -> <raw request line>
    COOKIE <Cookie header>          (right after a REQ line that sent cookies)
    CACHE-CONTROL <header>          (likewise, for a Cache-Control header)
    PRAGMA <header>                 (likewise, for a Pragma header)
    USER-AGENT, ACCEPT-LANGUAGE, SEC-CH-UA, SEC-CH-UA-MOBILE, SEC-CH-UA-PLATFORM,
    SEC-CH-UA-FULL-VERSION-LIST <header>   (likewise: how the browser presents itself)
The raw request line is logged because http.server folds a leading "//"
in the parsed path, and hostile-ID tests need the exact bytes. Keep
reading stdout (or send it to a file): a full pipe would stall requests.

Pages: GET/HEAD of any path -> 200 text/html, title "fake twitch <path>"
("fake twitch home" for "/"); /favicon.ico -> 404. Cache-Control: no-store,
so back/forward always reach the server.
/_fixtures/NAME serves the file NAME of the fixtures folder beside this
script (test pages, media), with a type from its extension; 404 if absent.
/_auth/REALM/NAME asks for HTTP Basic sign-in to realm REALM (percent-encoded
in the path): user "viewer" with password "pa55 word" gets the fixture NAME,
anything else a 401 page titled "sign-in refused" with WWW-Authenticate.
A realm per test keeps the browser's memory of a sign-in out of the others.
/_tone.wav answers a second of a quiet 440 Hz tone as PCM WAV, for a page
that needs something with sound.
/_slow/ANY sends its headers and the start of a page at once, then holds
the rest for SLOW_HOLD_S seconds: a page that stays loading until the
client stops it.

Logins and stored keys: /_login/NAME (NAME of letters, digits, "_" and "-")
answers a page that sets the lasting cookie login_NAME=1, stores the key
key_NAME in the page's localStorage and then asks for /_stored/key_NAME;
/_keys answers a page that asks for /_report?keys=K1,K2,... with the
localStorage keys it finds, sorted. The follow-up requests show in the log.

Downloads: /_download/MODE?name=NAME&bytes=N answers 200 with an attachment
(Content-Disposition filename NAME as given, default "file.bin") of N bytes
(default 100000), byte i being (i * 31 + 7) % 256. MODE:
  file   all of it at once
  drop   Content-Length N, half the bytes, then the connection is closed
  stall  half the bytes, then nothing more for 60 s (to cancel mid-way)
  slow   32 KiB every 0.2 s (to watch the progress)

Exit: SIGTERM, SIGINT, or EOF on stdin when stdin is a pipe or socket (a
test that dies closes the pipe and must not leave the server behind).
Any other stdin (/dev/null, a file, a tty) is not watched; --ignore-stdin
turns the watch off for a pipe too.

Engine flags for the Qt program (inner quotes needed, the engine splits
this variable at spaces):
    QTWEBENGINE_CHROMIUM_FLAGS='--host-resolver-rules="MAP www.twitch.tv 127.0.0.1:TPORT,MAP * 127.0.0.1:OPORT" --ignore-certificate-errors'
    QTWEBENGINE_DISABLE_SANDBOX=1      (only when running as root)
Chromium itself takes the same two switches on its command line.

Hand check:
    d=$(mktemp -d); python3 fake_twitch.py --workdir "$d" &
    curl -k --resolve www.twitch.tv:TPORT:127.0.0.1 \
        'https://www.twitch.tv:TPORT/abc/clips?filter=clips'
and the REQ line appears.
"""

import argparse
import base64
import html
import io
import math
import http.server
import mimetypes
import os
import signal
import socket
import socketserver
import ssl
import stat
import subprocess
import sys
import threading
import time
import urllib.parse
import wave

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")

SLOW_HOLD_S = 60
AUTH_USER_PASSWORD = "viewer:pa55 word"

_print_lock = threading.Lock()
_stop = threading.Event()
_verbose = False


def emit(line):
    with _print_lock:
        try:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()
        except (BrokenPipeError, OSError):
            # Nobody reads us any more: the test is gone, so are we.
            _stop.set()


def log_err(msg):
    if not _verbose:
        return
    with _print_lock:
        try:
            sys.stderr.write("fake_twitch: " + msg + "\n")
            sys.stderr.flush()
        except OSError:
            pass


def make_cert(workdir):
    cert = os.path.join(workdir, "cert.pem")
    key = os.path.join(workdir, "key.pem")
    cmd = ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
           "-days", "2", "-subj", "/CN=www.twitch.tv",
           "-addext", "subjectAltName=DNS:www.twitch.tv",
           "-keyout", key, "-out", cert]
    try:
        res = subprocess.run(cmd, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=60)
    except FileNotFoundError:
        sys.exit("fake_twitch: openssl not found (apt-get install openssl)")
    except subprocess.TimeoutExpired:
        sys.exit("fake_twitch: openssl timed out making the certificate")
    if res.returncode != 0:
        sys.exit("fake_twitch: openssl failed:\n"
                 + res.stderr.decode("utf-8", "replace"))
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Idle keep-alive connections end after this; clients just reconnect.
    timeout = 120

    def version_string(self):
        return "FakeTwitch/1"

    def parse_request(self):
        ok = super().parse_request()
        host = "-"
        headers = getattr(self, "headers", None)
        if ok and headers is not None:
            h = headers.get("Host")
            if h:
                host = "".join(h.split()) or "-"
        raw = self.raw_requestline.decode("iso-8859-1").rstrip("\r\n")
        line = "REQ %s %s %s" % (self.server.label, host, raw)
        if ok and headers is not None:
            # Cookies show a login surviving; the cache headers tell a reload
            # that bypasses the cache from a plain one; the rest is what the
            # browser says it is and reads.
            for name in ("Cookie", "Cache-Control", "Pragma", "User-Agent", "Accept-Language",
                         "Sec-CH-UA", "Sec-CH-UA-Mobile", "Sec-CH-UA-Platform",
                         "Sec-CH-UA-Full-Version-List"):
                value = headers.get(name)
                if value:
                    line += "\n%s %s" % (name.upper(), " ".join(value.split()))
        emit(line)
        return ok

    def _target(self):
        # Request target as sent (before http.server's path folding).
        parts = self.raw_requestline.decode("iso-8859-1").split()
        return parts[1] if len(parts) >= 2 else self.path

    def _send(self, code, body, ctype="text/html; charset=utf-8", cookies=()):
        data = body if isinstance(body, bytes) else body.encode("utf-8")
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        if code == 200:
            # A lasting login cookie, as the real site sets one, to show it survives restarts.
            self.send_header("Set-Cookie", "fake_login=1; Max-Age=86400; Path=/; Secure")
        for cookie in cookies:
            self.send_header("Set-Cookie", cookie + "; Max-Age=86400; Path=/; Secure")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def _fixture(self, name):
        # Names come from the test's own pages; still, never leave the folder.
        path = os.path.realpath(os.path.join(FIXTURES, name))
        if not path.startswith(FIXTURES + os.sep) or not os.path.isfile(path):
            self._send(404, "no such fixture\n", "text/plain; charset=utf-8")
            return
        with open(path, "rb") as f:
            data = f.read()
        ctype = mimetypes.guess_type(path)[0] or "application/octet-stream"
        if ctype.startswith("text/") or ctype == "application/javascript":
            ctype += "; charset=utf-8"
        self._send(200, data, ctype)

    def _download(self, target):
        path, _, query = target.partition("?")
        mode = path[len("/_download/"):]
        params = urllib.parse.parse_qs(query)
        name = params.get("name", ["file.bin"])[0]
        try:
            size = int(params.get("bytes", ["100000"])[0])
        except ValueError:
            size = 100000
        if mode not in ("file", "drop", "stall", "slow"):
            self._send(404, "no such download mode\n", "text/plain; charset=utf-8")
            return
        data = (bytes((i * 31 + 7) % 256 for i in range(256)) * (size // 256 + 1))[:size]
        if name.isascii() and '"' not in name:
            disposition = 'attachment; filename="%s"' % name
        else:
            disposition = "attachment; filename*=UTF-8''" + urllib.parse.quote(name, safe="")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.send_header("Content-Disposition", disposition)
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command == "HEAD":
            return
        if mode == "file":
            self.wfile.write(data)
        elif mode == "slow":
            for at in range(0, size, 32768):
                self.wfile.write(data[at:at + 32768])
                self.wfile.flush()
                time.sleep(0.2)
        else:
            self.wfile.write(data[:size // 2])
            self.wfile.flush()
            if mode == "stall":
                deadline = time.monotonic() + 60
                while time.monotonic() < deadline and not _stop.is_set():
                    time.sleep(0.2)
            self.close_connection = True

    def _auth(self, target):
        path = target.split("?", 1)[0][len("/_auth/"):]
        realm, _, name = path.partition("/")
        realm = urllib.parse.unquote(realm)
        expected = "Basic " + base64.b64encode(AUTH_USER_PASSWORD.encode("utf-8")).decode("ascii")
        if self.headers.get("Authorization", "") == expected:
            self._fixture(name)
            return
        body = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                "<title>sign-in refused</title></head>\n"
                "<body><p id=\"refused\">401 sign-in refused</p></body></html>\n").encode("utf-8")
        self.send_response(401)
        self.send_header("WWW-Authenticate", 'Basic realm="%s"' % realm.replace('"', "'"))
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _tone(self):
        rate = 8000
        samples = bytearray()
        for i in range(rate):
            v = int(3000 * math.sin(2 * math.pi * 440 * i / rate))
            samples += v.to_bytes(2, "little", signed=True)
        out = io.BytesIO()
        with wave.open(out, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(rate)
            w.writeframes(bytes(samples))
        self._send(200, out.getvalue(), "audio/wav")

    def _login(self, target):
        name = target.split("?", 1)[0][len("/_login/"):]
        if not name or not all(c.isascii() and (c.isalnum() or c in "_-") for c in name):
            self._send(404, "bad login name\n", "text/plain; charset=utf-8")
            return
        self._send(200,
                   "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                   "<title>login %s</title></head><body><p>logged in</p><script>\n"
                   "localStorage.setItem('key_%s', '1');\n"
                   "fetch('/_stored/key_%s');\n"
                   "</script></body></html>\n" % (name, name, name),
                   cookies=["login_%s=1" % name])

    def _keys(self):
        self._send(200,
                   "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                   "<title>keys</title></head><body><script>\n"
                   "const keys = Object.keys(localStorage).sort().join(',');\n"
                   "fetch('/_report?keys=' + encodeURIComponent(keys));\n"
                   "</script></body></html>\n")

    def _slow(self):
        head = b"<!DOCTYPE html>\n<html><head><title>slow page</title></head><body>\n"
        tail = b"<p>done</p></body></html>\n"
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(head) + len(tail)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command == "HEAD":
            return
        self.wfile.write(head)
        self.wfile.flush()
        _stop.wait(SLOW_HOLD_S)
        self.wfile.write(tail)

    def _page(self):
        target = self._target()
        if target.startswith("/_slow/"):
            self._slow()
            return
        if target.startswith("/_download/"):
            self._download(target)
            return
        if target.split("?", 1)[0] == "/_tone.wav":
            self._tone()
            return
        if target.startswith("/_auth/"):
            self._auth(target)
            return
        if target.startswith("/_login/"):
            self._login(target)
            return
        if target.split("?", 1)[0] == "/_keys":
            self._keys()
            return
        if target.startswith("/_fixtures/"):
            self._fixture(target.split("?", 1)[0][len("/_fixtures/"):])
            return
        if target.split("?", 1)[0] == "/favicon.ico":
            self._send(404, "not found\n", "text/plain; charset=utf-8")
            return
        title = "fake twitch home" if target == "/" else "fake twitch " + target
        esc = html.escape(target)
        self._send(200,
                   "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                   "<title>%s</title></head>\n<body><h1>fake twitch</h1>"
                   "<p id=\"path\">%s</p><p id=\"host\">%s</p></body></html>\n"
                   % (html.escape(title), esc,
                      html.escape(self.headers.get("Host", ""))))

    do_GET = _page
    do_HEAD = _page

    def _other(self):
        # Drain the body so the keep-alive connection stays usable.
        try:
            n = int(self.headers.get("Content-Length", "0") or 0)
        except ValueError:
            n = 0
        while n > 0:
            chunk = self.rfile.read(min(n, 65536))
            if not chunk:
                break
            n -= len(chunk)
        self._send(405, "method not allowed\n", "text/plain; charset=utf-8")

    do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = _other

    def log_message(self, fmt, *args):
        log_err("%s %s" % (self.server.label, fmt % args))


class TLSServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False
    allow_reuse_address = True

    def __init__(self, label, ctx, fd=None):
        self.label = label
        self.ctx = ctx
        if fd is None:
            super().__init__(("127.0.0.1", 0), Handler)
            return
        super().__init__(("127.0.0.1", 0), Handler, bind_and_activate=False)
        self.socket.close()
        self.socket = socket.socket(fileno=fd)
        self.server_address = self.socket.getsockname()
        self.server_name = "127.0.0.1"
        self.server_port = self.server_address[1]

    def server_bind(self):
        # Skip HTTPServer's getfqdn(): a reverse lookup we do not need.
        socketserver.TCPServer.server_bind(self)
        self.server_name = "127.0.0.1"
        self.server_port = self.server_address[1]

    def finish_request(self, request, client_address):
        # TLS handshake in the worker thread, so a silent client cannot
        # hold up accept() for everyone else.
        conn = None
        try:
            request.settimeout(30)
            conn = self.ctx.wrap_socket(request, server_side=True)
            self.RequestHandlerClass(conn, client_address, self)
        except (ssl.SSLError, OSError, ValueError) as e:
            log_err("%s %s: %s" % (self.label, client_address, e))
        except Exception as e:  # never let a client take a thread's traceback out
            log_err("%s %s: %r" % (self.label, client_address, e))
        finally:
            if conn is not None:
                try:
                    conn.close()
                except OSError:
                    pass

    def shutdown_request(self, request):
        # The raw socket was detached into the TLS one; closing is ours.
        try:
            request.close()
        except OSError:
            pass

    def handle_error(self, request, client_address):
        log_err("%s %s: error" % (self.label, client_address))


def stdin_is_pipe():
    # Only a pipe or socket "closes" when the test dies; /dev/null would end
    # us at once, /dev/zero would spin, a tty would stop us in the background.
    try:
        mode = os.fstat(0).st_mode
    except OSError:
        return False
    return stat.S_ISFIFO(mode) or stat.S_ISSOCK(mode)


def watch_stdin():
    try:
        while True:
            data = os.read(0, 4096)
            if not data:
                break
    except OSError:
        pass
    _stop.set()


def main():
    global _verbose
    ap = argparse.ArgumentParser(description="fake https Twitch on loopback")
    ap.add_argument("--workdir", required=True,
                    help="existing private folder for the certificate")
    ap.add_argument("--listen-fds", metavar="T,O",
                    help="listening sockets to use for twitch and other")
    ap.add_argument("--ignore-stdin", action="store_true",
                    help="do not exit on EOF when stdin is a pipe")
    ap.add_argument("--verbose", action="store_true",
                    help="log connection errors to stderr")
    args = ap.parse_args()
    _verbose = args.verbose
    if not os.path.isdir(args.workdir):
        sys.exit("fake_twitch: --workdir %s is not a folder" % args.workdir)

    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: _stop.set())

    cert, key = make_cert(args.workdir)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    # No h2 here: http.server speaks HTTP/1.1 only.
    ctx.set_alpn_protocols(["http/1.1"])

    fds = [None, None]
    if args.listen_fds:
        try:
            fds = [int(fd) for fd in args.listen_fds.split(",")]
        except ValueError:
            fds = []
        if len(fds) != 2:
            sys.exit("fake_twitch: --listen-fds takes two numbers, T,O")
    servers = [TLSServer("twitch", ctx, fds[0]), TLSServer("other", ctx, fds[1])]
    for s in servers:
        threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.2},
                         daemon=True).start()
    emit("READY %d %d" % (servers[0].server_port, servers[1].server_port))

    if not args.ignore_stdin and stdin_is_pipe():
        threading.Thread(target=watch_stdin, daemon=True).start()

    # Poll instead of a bare wait, so signal handlers always get to run.
    while not _stop.wait(0.2):
        pass

    for s in servers:
        try:
            s.shutdown()
            s.server_close()
        except Exception:
            pass
    with _print_lock:
        try:
            sys.stdout.flush()
        except OSError:
            pass
    # Skip interpreter teardown: daemon threads may still hold stdio locks.
    os._exit(0)


if __name__ == "__main__":
    main()
