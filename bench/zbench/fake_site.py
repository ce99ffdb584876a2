#!/usr/bin/python3
"""The fake Twitch of tests/support, with the pages the bench's playback and
window figures need; it runs as a process of its own, which server.FakeServer
starts and reads. Same output and flags as fake_twitch.py, plus:

    --media DIR      folder served under /_bench/media/ (with Range requests,
                     as a media element asks for them)
    --home FILE      what "/" answers, read from FILE at every request, so the
                     bench can change it between runs of one server:
                       (missing or empty)   the fake's own home page
                       play mp4 TAG         a <video> of media/clip.mp4
                       play mse TAG CODECS  the same clip as fMP4 segments
                                            (media/hls/index.m3u8) fed through
                                            Media Source Extensions
                       keys TAG             a page that reports each key and a
                                            tick every 100 ms

The pages report to the server with GET requests, so each report shows as a
REQ line on stdout (read time is the bench's clock):
    /_bench/report?tag=T&ev=E&t=MS&total=N&dropped=N&ct=S&paused=0|1[&msg=...]
        E: start (playing), q (every 250 ms), error
    /_bench/key?tag=T&id=PAGE&n=N         N-th keydown the page saw
    /_bench/tick?tag=T&id=PAGE            every 100 ms; PAGE is random per page
"""

import os
import re
import sys
import urllib.parse

# This file is bench/zbench/fake_site.py; fake_twitch.py is in tests/support.
sys.path.insert(0, os.path.join(
    os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
    "tests", "support"))
import fake_twitch  # noqa: E402

MEDIA = None
HOME = None

STYLE = ("html,body{margin:0;height:100%;background:#111;overflow:hidden}"
         "video{display:block;width:100vw;height:calc(100vh - 8px);background:#000}")

# Reports ride on GET requests (no-store), which every engine sends at once.
COMMON_JS = r"""
const v = document.getElementById('v');
let started = false;
function report(ev, extra) {
  const q = v.getVideoPlaybackQuality();
  const u = '/_bench/report?tag=' + TAG + '&ev=' + ev + '&t=' + performance.now().toFixed(1) +
      '&total=' + q.totalVideoFrames + '&dropped=' + q.droppedVideoFrames +
      '&ct=' + v.currentTime.toFixed(3) + '&paused=' + (v.paused ? 1 : 0) + (extra || '');
  fetch(u, {cache: 'no-store'}).catch(() => {});
}
function fail(where, e) {
  report('error', '&msg=' + encodeURIComponent(where + ': ' + (e && (e.message || e.name) || e)));
}
v.addEventListener('error', () => fail('video', v.error && ('code ' + v.error.code + ' ' + v.error.message)));
v.addEventListener('playing', () => {
  if (!started) { started = true; report('start'); setInterval(() => report('q'), 250); }
});
function play() { v.play().catch(e => fail('play', e)); }
"""

MP4_JS = r"""
v.src = '/_bench/media/clip.mp4';
play();
"""

# A small streaming player: the playlist's init segment and media segments,
# fetched in order and appended no more than 10 s ahead of the playhead, as
# streaming players keep their buffer; the stream ends after the last one and
# the element loops over what is buffered.
MSE_JS = r"""
const base = '/_bench/media/hls/';
const sleep = ms => new Promise(r => setTimeout(r, ms));
async function get(name) {
  const r = await fetch(base + name);
  if (!r.ok) throw new Error(name + ' ' + r.status);
  return r.arrayBuffer();
}
const TYPE = 'video/mp4; codecs="' + CODECS + '"';
async function feed() {
  if (!window.MediaSource || !MediaSource.isTypeSupported(TYPE))
    throw new Error('MSE cannot take ' + TYPE);
  const text = await (await fetch(base + 'index.m3u8')).text();
  let init = null;
  const segs = [];
  for (const raw of text.split('\n')) {
    const l = raw.trim();
    const m = l.match(/^#EXT-X-MAP:URI="([^"]+)"/);
    if (m) init = m[1];
    else if (l && l[0] !== '#') segs.push(l);
  }
  const ms = new MediaSource();
  v.src = URL.createObjectURL(ms);
  await new Promise(r => ms.addEventListener('sourceopen', r, {once: true}));
  const sb = ms.addSourceBuffer(TYPE);
  const append = buf => new Promise((res, rej) => {
    const ok = () => { sb.removeEventListener('error', bad); res(); };
    const bad = () => { sb.removeEventListener('updateend', ok); rej(new Error('append')); };
    sb.addEventListener('updateend', ok, {once: true});
    sb.addEventListener('error', bad, {once: true});
    sb.appendBuffer(buf);
  });
  await append(await get(init));
  let first = true;
  for (const s of segs) {
    while (sb.buffered.length && sb.buffered.end(sb.buffered.length - 1) - v.currentTime > 10)
      await sleep(200);
    await append(await get(s));
    if (first) { first = false; play(); }
  }
  ms.endOfStream();
}
feed().catch(e => fail('mse', e));
"""

KEYS_JS = r"""
const id = Math.random().toString(36).slice(2, 10);
let n = 0;
addEventListener('keydown', e => {
  n++;
  fetch('/_bench/key?tag=' + TAG + '&id=' + id + '&n=' + n, {cache: 'no-store'}).catch(() => {});
});
setInterval(() => fetch('/_bench/tick?tag=' + TAG + '&id=' + id, {cache: 'no-store'}).catch(() => {}), 100);
"""


def page(title, body, script, consts):
    js = "".join("const %s = %s;\n" % (k, v) for k, v in consts.items())
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s</title>"
            "<style>%s</style></head>\n<body>%s<script>\n%s%s</script></body></html>\n"
            % (title, STYLE, body, js, script))


def quote_js(s):
    return "'" + re.sub(r"[^A-Za-z0-9_.,\- ]", "", s) + "'"


def home_page():
    try:
        with open(HOME) as f:
            words = f.read().split()
    except (OSError, TypeError):
        words = []
    if len(words) >= 3 and words[0] == "play" and words[1] == "mp4":
        return page("bench play", '<video id="v" muted loop playsinline></video>',
                    COMMON_JS + MP4_JS, {"TAG": quote_js(words[2])})
    if len(words) >= 4 and words[0] == "play" and words[1] == "mse":
        return page("bench play", '<video id="v" muted loop playsinline></video>',
                    COMMON_JS + MSE_JS,
                    {"TAG": quote_js(words[2]), "CODECS": quote_js(" ".join(words[3:]))})
    if len(words) >= 2 and words[0] == "keys":
        return page("bench keys", "<p>keys</p>", KEYS_JS, {"TAG": quote_js(words[1])})
    return None


class BenchHandler(fake_twitch.Handler):
    def _media(self, name):
        path = os.path.realpath(os.path.join(MEDIA or "/nonexistent", name))
        if not MEDIA or not path.startswith(os.path.realpath(MEDIA) + os.sep) \
                or not os.path.isfile(path):
            self._send(404, "no such media\n", "text/plain; charset=utf-8")
            return
        size = os.path.getsize(path)
        ctype = {".mp4": "video/mp4", ".m4s": "video/iso.segment",
                 ".m3u8": "application/vnd.apple.mpegurl"}.get(
                     os.path.splitext(path)[1], "application/octet-stream")
        start, end, code = 0, size - 1, 200
        m = re.match(r"bytes=(\d*)-(\d*)$", self.headers.get("Range", "").strip())
        if m and (m.group(1) or m.group(2)):
            if m.group(1):
                start = int(m.group(1))
                if m.group(2):
                    end = min(int(m.group(2)), size - 1)
            else:
                start = max(0, size - int(m.group(2)))
            if start > end:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            code = 206
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start + 1))
        if code == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.send_header("Cache-Control", "max-age=3600")
        self.end_headers()
        if self.command == "HEAD":
            return
        with open(path, "rb") as f:
            f.seek(start)
            left = end - start + 1
            while left > 0:
                chunk = f.read(min(left, 1 << 20))
                if not chunk:
                    break
                self.wfile.write(chunk)
                left -= len(chunk)

    def _bench_page(self):
        target = self._target()
        path = target.split("?", 1)[0]
        if path == "/":
            body = home_page()
            if body is not None:
                self._send(200, body)
                return
        elif path.startswith("/_bench/media/"):
            self._media(urllib.parse.unquote(path[len("/_bench/media/"):]))
            return
        elif path in ("/_bench/report", "/_bench/key", "/_bench/tick"):
            self._send(200, b"", "text/plain")
            return
        super()._page()

    do_GET = _bench_page
    do_HEAD = _bench_page


def main():
    global MEDIA, HOME
    argv = sys.argv[1:]
    rest = []
    while argv:
        a = argv.pop(0)
        if a in ("--media", "--home") and argv:
            if a == "--media":
                MEDIA = os.path.abspath(argv.pop(0))
            else:
                HOME = os.path.abspath(argv.pop(0))
        else:
            rest.append(a)
    sys.argv[1:] = rest
    fake_twitch.Handler = BenchHandler
    fake_twitch.main()


if __name__ == "__main__":
    main()
