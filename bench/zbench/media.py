"""The clip the playback figures play: a 1080p60 H.264 High + AAC file made
once with ffmpeg and kept in --media-dir, and the same clip cut into fMP4
segments with an HLS playlist for the Media Source Extensions player."""

import os
import shutil
import subprocess
import time

from .common import run_out


def make_media(args):
    """The clip, made once with ffmpeg and kept in the cache folder: 1080p60
    H.264 High + AAC, ~6 Mbit/s, moving test pattern and a tone; and the
    same clip cut into fMP4 segments with an HLS playlist. Returns (folder,
    the MSE codecs string)."""
    folder = args.media_dir
    clip = os.path.join(folder, "clip.mp4")
    hls = os.path.join(folder, "hls")
    os.makedirs(folder, exist_ok=True)
    if not os.path.exists(os.path.join(hls, "index.m3u8")):
        print("making the clip with ffmpeg in %s (once; kept for later runs)"
              % folder, flush=True)
        tmp = clip + ".part.mp4"
        t = time.monotonic()
        subprocess.run(
            ["ffmpeg", "-y", "-hide_banner", "-loglevel", "error",
             "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=60",
             "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
             "-t", str(args.clip_seconds), "-map", "0:v", "-map", "1:a",
             "-c:v", "libx264", "-profile:v", "high", "-preset", "veryfast",
             "-b:v", "6M", "-maxrate", "6M", "-bufsize", "12M",
             "-g", "120", "-keyint_min", "120", "-sc_threshold", "0",
             "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2",
             "-movflags", "+faststart", tmp], check=True, stdin=subprocess.DEVNULL)
        os.replace(tmp, clip)
        shutil.rmtree(hls, ignore_errors=True)
        os.makedirs(hls)
        # Segments of 2 s (one GOP each), as streaming sites cut them.
        subprocess.run(
            ["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-i", clip,
             "-c", "copy", "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
             "-hls_segment_type", "fmp4", "-hls_fmp4_init_filename", "init.mp4",
             "-hls_segment_filename", os.path.join(hls, "seg%03d.m4s"),
             os.path.join(hls, "index.m3u8.part")], check=True, stdin=subprocess.DEVNULL)
        os.replace(os.path.join(hls, "index.m3u8.part"), os.path.join(hls, "index.m3u8"))
        print("  made in %.0f s" % (time.monotonic() - t), flush=True)
    probe = run_out(["ffprobe", "-v", "error", "-show_entries",
                     "stream=codec_name,profile,level,width,height,avg_frame_rate,bit_rate"
                     ":format=duration,bit_rate", "-of", "default=nw=1", clip], timeout=60)
    info = {}
    for line in probe.splitlines():
        k, _, v = line.partition("=")
        info.setdefault(k, []).append(v)
    level = int(info.get("level", ["42"])[0])
    codecs = "avc1.6400%02x,mp4a.40.2" % level
    print("clip: %s, %s fps, %s %s level %s, %.1f s, %.2f Mbit/s in all; codecs %s"
          % ("x".join([info["width"][0], info["height"][0]]), info["avg_frame_rate"][0],
             info["codec_name"][0], info["profile"][0], level,
             float(info["duration"][0]), int(info["bit_rate"][-1]) / 1e6, codecs),
          flush=True)
    return folder, codecs
