#!/bin/bash
# setup.sh run|test — for a fresh Debian 12 or 13 machine.
#   run:  from your own account: installs what is missing (through sudo, or it prints
#         the one root command to run), builds, and starts Zentrova as you, with the
#         web engine's sandbox on. Through sudo it only installs: the browser is never
#         built or started as root on a user's behalf. Run as root itself (a container,
#         a root desktop) it works, without the sandbox, and says so.
#   test: as root (as CI runs it) or from your own account: installs what the tests
#         need too, builds, and runs every test with CTest, as many at once as there
#         are cores. GUI tests start their own X server (Xvfb) or headless Wayland
#         compositor (sway), so no display is needed.
# ZENTROVA_WERROR=ON in the environment turns compiler warnings into errors (CI does).
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD

say() { echo "setup: $*" >&2; }

mode=${1:-}
case "$mode" in
    run|test) ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

build_packages=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-webengine-dev libqt6webenginecore6-bin
    qt6-qpa-plugins qt6-wayland libgl-dev libvulkan-dev
    fonts-dejavu-core fonts-noto-cjk qt6-translations-l10n
)
test_packages=(
    xvfb x11-xserver-utils x11-utils openbox wmctrl xdotool sway wtype libsm-dev
    python3 openssl
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev g++-mingw-w64-x86-64 libxml2-utils desktop-file-utils
)

packages=("${build_packages[@]}")
[ "$mode" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done

as_root=0
[ "$(id -u)" = 0 ] && as_root=1
# Root on behalf of a user: sudo names the user who asked.
for_user=
[ $as_root = 1 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ] && for_user=$SUDO_USER

# sudo may install for this user: without a password, or with one asked on this
# terminal when the user is in the group Debian's sudo set-up allows.
sudo_allowed() {
    command -v sudo > /dev/null || return 1
    sudo -n true 2> /dev/null && return 0
    [ -t 0 ] && [[ " $(id -nG) " == *" sudo "* ]]
}

install_missing() {
    [ ${#missing[@]} -eq 0 ] && return 0
    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ $as_root = 1 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update
        "${install[@]}"
        return
    fi
    say "these packages are missing: ${missing[*]}"
    if sudo_allowed; then
        say "installing them with sudo"
        if sudo apt-get update && sudo "${install[@]}"; then
            return 0
        fi
        say "sudo did not install them"
    fi
    say "install them as root, then run this again:"
    echo "    su -c 'apt-get update && ${install[*]}'" >&2
    exit 1
}

# A build an earlier run as root left behind cannot be built in or saved to by the
# user; say how to get it back rather than fail halfway through the build.
owner_of() { stat -c %U "$1"; }
check_writable() {
    local blocked=
    if [ -e build ]; then
        blocked=$(find build ! -user "$(id -u)" -print -quit 2> /dev/null || echo build)
        [ -n "$blocked" ] && blocked=$here/build
    elif [ ! -w . ]; then
        blocked=$here
    fi
    [ -z "$blocked" ] && return 0
    say "$blocked belongs to $(owner_of "$blocked"), not to you ($(id -un)), so it cannot be built in."
    say "give it to yourself as root, then run this again:"
    echo "    su -c \"chown -R $(id -un): $(printf %q "$blocked")\"" >&2
    exit 1
}

install_missing

if [ "$mode" = run ] && [ -n "$for_user" ]; then
    # An earlier run as root, as this script once asked, left the build and the
    # settings file beside the program to root; they are the user's.
    if [ -d build ] && [ "$(owner_of build)" = root ] && [ "$(owner_of .)" = "$for_user" ]; then
        chown -R -h "$for_user": build
        say "gave the build folder, left by a run as root, back to $for_user"
    fi
    [ ${#missing[@]} -gt 0 ] && say "installed what was missing."
    say "not building or starting the browser as root for $for_user: run this again without sudo:"
    echo "    bash $(printf %q "$here/setup.sh") run" >&2
    exit 1
fi

[ $as_root = 0 ] && check_writable

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_WERROR="${ZENTROVA_WERROR:-OFF}"

if [ "$mode" = test ]; then
    cmake --build build -j"$(nproc)"
    cd build
    # Every test has a display, ports, folders and settings of its own: they run side by side.
    exec ctest --output-on-failure --timeout 900 -j"$(nproc)"
fi
# Only the program: the tests' executables are for the test mode.
cmake --build build -j"$(nproc)" --target zentrova

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    say "built build/app/zentrova, but there is no display to show it on (DISPLAY is not set)."
    say "start it from a desktop session: build/app/zentrova"
    exit 1
fi
if [ $as_root = 1 ]; then
    # The engine will not keep its sandbox for root, so it runs without one.
    say "running as root, so the web engine's sandbox is off (the engine keeps it only for"
    say "other users): Twitch and every page its links lead to run unconfined."
    say "to keep the sandbox on, run this from your own account: bash $(printf %q "$here/setup.sh") run"
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec build/app/zentrova
