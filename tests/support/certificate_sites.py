#!/usr/bin/python3
"""Sites with good and bad certificates on one loopback port, for tests.

Usage:
    python3 certificate_sites.py --workdir DIR --listen-fd FD

DIR holds the certificates that make-certificates.sh made; FD is a listening
socket the caller made, so it knows the port before we start. The certificate
is picked by the name the client asks for (SNI):
    trusted.test      from the test CA, valid
    expired.test      from the test CA, expired
    wrong-name.test   from the test CA, made for another.test
    self-signed.test  signed by itself

Pages, on every site: "/" and any other path answer a page titled
"<site> page" with the paragraph "<site> content"; "/mixed" answers a page
titled "mixed page" with an image from self-signed.test and a frame from
expired.test; "/opener" answers a page that a link to self-signed.test in a new
window covers whole.

stdout (each line flushed at once):
    READY
    HELLO <site>                    a client began a TLS handshake for site
    REQ <site> <raw request line>   a request came through
Exits on SIGTERM, SIGINT or EOF on stdin.
"""

import argparse
import http.server
import os
import signal
import socket
import socketserver
import ssl
import sys
import threading

SITES = ("trusted", "expired", "wrong-name", "self-signed")

_lock = threading.Lock()
_stop = threading.Event()


def emit(line):
    with _lock:
        try:
            sys.stdout.write(line + "\n")
            sys.stdout.flush()
        except OSError:
            _stop.set()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        site = getattr(self.connection, "site", "?")
        emit("REQ %s %s" % (site, self.requestline))
        if self.path == "/mixed":
            body = ("<!doctype html><html><head><title>mixed page</title></head><body>"
                    "<p id=content>mixed content</p>"
                    "<img id=picture src='https://self-signed.test/picture.png'>"
                    "<iframe id=frame src='https://expired.test/frame'></iframe>"
                    "</body></html>")
        elif self.path == "/opener":
            body = ("<!doctype html><html><head><title>opener page</title></head><body>"
                    "<a target=_blank href='https://self-signed.test/' style='position:fixed;"
                    "inset:0'>self-signed.test</a></body></html>")
        else:
            body = ("<!doctype html><html><head><title>%s page</title></head><body>"
                    "<p id=content>%s content</p></body></html>" % (site, site))
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def __init__(self, fd, contexts):
        super().__init__(("127.0.0.1", 0), Handler, bind_and_activate=False)
        self.socket.close()
        self.socket = socket.socket(fileno=fd)
        self.server_address = self.socket.getsockname()
        self.contexts = contexts

    def server_bind(self):
        socketserver.TCPServer.server_bind(self)

    def finish_request(self, request, client_address):
        conn = None
        try:
            request.settimeout(30)
            conn = self.contexts["trusted"].wrap_socket(request, server_side=True)
            # The name asked for picked the certificate; a client that asked for none
            # got the trusted one.
            if not hasattr(conn, "site"):
                conn.site = "trusted"
            self.RequestHandlerClass(conn, client_address, self)
        except (ssl.SSLError, OSError, ValueError, AttributeError):
            pass  # a refused certificate ends here, as it should
        finally:
            if conn is not None:
                try:
                    conn.close()
                except OSError:
                    pass

    def shutdown_request(self, request):
        try:
            request.close()
        except OSError:
            pass


def main():
    ap = argparse.ArgumentParser(description="sites with good and bad certificates")
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--listen-fd", type=int, required=True)
    args = ap.parse_args()
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: _stop.set())

    contexts = {}
    for site in SITES:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(os.path.join(args.workdir, site + ".pem"),
                            os.path.join(args.workdir, site + ".key"))
        ctx.set_alpn_protocols(["http/1.1"])
        ctx.site = site
        contexts[site] = ctx

    def pick(sock, name, _ctx):
        site = (name or "").removesuffix(".test")
        emit("HELLO %s" % (site or "-"))
        if site in contexts:
            sock.context = contexts[site]
            sock.site = site
    contexts["trusted"].sni_callback = pick

    server = Server(args.listen_fd, contexts)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2},
                     daemon=True).start()
    emit("READY")

    def watch_stdin():
        try:
            while os.read(0, 4096):
                pass
        except OSError:
            pass
        _stop.set()
    threading.Thread(target=watch_stdin, daemon=True).start()

    while not _stop.wait(0.2):
        pass
    os._exit(0)


if __name__ == "__main__":
    main()
