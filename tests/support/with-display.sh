#!/bin/bash
# with-display.sh [--dpi N] [--no-wm] -- COMMAND...
# Runs COMMAND on a private X server (Xvfb) with Debian's openbox as window manager, so
# GUI tests neither need nor disturb the caller's display. --dpi sets Xft.dpi, which Qt
# turns into its device pixel ratio (the server must not reset, or the setting is lost).
set -uo pipefail
dpi=96
wm=1
while [ $# -gt 0 ]; do
    case "$1" in
        --dpi) dpi=$2; shift 2 ;;
        --no-wm) wm=0; shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done
for tool in Xvfb xrdb openbox wmctrl; do
    command -v "$tool" >/dev/null || { echo "with-display: $tool is missing (apt-get install xvfb x11-xserver-utils openbox wmctrl)" >&2; exit 2; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it once it takes connections; read from a
# pipe, it is there the moment Xvfb is ready, and a server that fails closes the pipe.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
pids+=($!)
number=
read -r -t 10 number <"$tmp/display"
if [ -z "$number" ]; then
    echo "with-display: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 2
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
echo "Xft.dpi: $dpi" | xrdb -merge

if [ "$wm" = 1 ]; then
    # A home of its own: openbox keeps its log and session files in the home's cache,
    # where another test's openbox would write them too, and would read the user's own
    # openbox settings from it.
    mkdir "$tmp/home"
    HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_CACHE_HOME=$tmp/home/.cache \
        XDG_DATA_HOME=$tmp/home/.local/share openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
    openbox=$!
    pids+=("$openbox")
    # Without a window manager windows are never framed nor activated, and the test would
    # fail later over something else; so say so here. 30 s, as the tests wait for a window.
    answered=0
    for _ in $(seq 300); do
        wmctrl -m >/dev/null 2>&1 && { answered=1; break; }
        kill -0 "$openbox" 2>/dev/null || break
        sleep 0.1
    done
    if [ "$answered" = 0 ]; then
        if kill -0 "$openbox" 2>/dev/null; then
            echo "with-display: openbox did not answer within 30 s (wmctrl -m on display :$number)" >&2
        else
            echo "with-display: openbox ended before it answered" >&2
        fi
        cat "$tmp/openbox.log" >&2
        exit 2
    fi
fi

"$@"
exit $?
