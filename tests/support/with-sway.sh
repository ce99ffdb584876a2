#!/bin/bash
# with-sway.sh [--] COMMAND...
# Runs COMMAND beside a private headless sway (a Wayland compositor), so Wayland tests
# neither need nor disturb the caller's session. COMMAND gets:
#   WAYLAND_DISPLAY   the compositor's socket, as an absolute path
#   SWAYSOCK          its IPC socket, for swaymsg
#   QT_QPA_PLATFORM   wayland
#   ZENTROVA_TEST_USER  the unprivileged account sway runs as, when COMMAND runs as root
# sway refuses to run as root; as root, it runs as a system account made for the tests
# (zentrova-test, created on first use) with a private runtime folder that this account
# owns, so COMMAND can also start programs as that account on the same compositor.
set -uo pipefail
[ "${1:-}" = -- ] && shift
for tool in sway swaymsg; do
    command -v "$tool" >/dev/null || { echo "with-sway: $tool is missing (apt-get install sway wtype)" >&2; exit 2; }
done

user=zentrova-test
tmp=$(mktemp -d)
chmod 755 "$tmp"
sway_pid=
keyboard_pid=
cleanup() {
    [ -n "$keyboard_pid" ] && kill "$keyboard_pid" 2>/dev/null
    [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

as_user=()
if [ "$(id -u)" = 0 ]; then
    # Tests run side by side: two may find the account missing at once, and useradd
    # fails for the one that comes second. So one run at a time looks and creates,
    # holding a lock on this script until the account is there; one made meanwhile by
    # anything else is as good.
    exec {account_lock}<"${BASH_SOURCE[0]}"
    flock "$account_lock"
    if ! getent passwd "$user" >/dev/null &&
        ! useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" &&
        ! getent passwd "$user" >/dev/null; then
        echo "with-sway: could not create the account $user" >&2
        exit 2
    fi
    exec {account_lock}<&-
    uid=$(id -u "$user")
    gid=$(id -g "$user")
    as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
    export ZENTROVA_TEST_USER=$user
fi
runtime=$tmp/runtime
mkdir -m 700 "$runtime"
[ ${#as_user[@]} -gt 0 ] && chown "$uid:$gid" "$runtime"

# No X server and no bar: only the windows under test, on one 1600x1000 output.
cat >"$tmp/config" <<'EOF'
xwayland disable
output * resolution 1600x1000 position 0 0
EOF

env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${as_user[@]}" sway --config "$tmp/config" >"$tmp/sway.log" 2>&1 &
sway_pid=$!

socket=
for _ in $(seq 100); do
    socket=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' 2>/dev/null | head -n1)
    ipc=$(find "$runtime" -maxdepth 1 -type s -name 'sway-ipc.*' 2>/dev/null | head -n1)
    if [ -n "$socket" ] && [ -n "$ipc" ] && SWAYSOCK=$ipc swaymsg -t get_version >/dev/null 2>&1; then
        break
    fi
    socket=
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$socket" ]; then
    echo "with-sway: sway did not start" >&2
    cat "$tmp/sway.log" >&2
    exit 2
fi

export WAYLAND_DISPLAY=$socket
export SWAYSOCK=$ipc

# A keyboard that stays, as a desktop has one: each wtype run brings its own, and a
# seat that gains its first keyboard only then loses that run's first keys while the
# window binds it. This one types nothing: it sleeps, an hour at a time (wtype's sleep
# is counted in microseconds in 32 bits), for a day.
if command -v wtype >/dev/null; then
    hours=()
    for _ in $(seq 24); do hours+=(-s 3600000); done
    wtype "${hours[@]}" &
    keyboard_pid=$!
    for _ in $(seq 50); do
        swaymsg -t get_inputs | grep -q '"type": "keyboard"' && break
        sleep 0.1
    done
fi
export QT_QPA_PLATFORM=wayland
unset DISPLAY

"$@"
exit $?
