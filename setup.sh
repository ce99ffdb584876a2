#!/bin/bash
# setup.sh run|test — for a fresh Debian 12 or 13 machine, as root.
#   run:  installs what is missing, builds, and starts Zentrova.
#   test: installs what the tests need too, builds, and runs every test with CTest.
#         GUI tests start their own X server (Xvfb) or headless Wayland compositor
#         (sway), so no display is needed.
# ZENTROVA_WERROR=ON in the environment turns compiler warnings into errors (CI does).
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
    run|test) ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

build_packages=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-private-dev qt6-webengine-dev libqt6webenginecore6-bin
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
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "setup: these packages are missing; run as root to install them: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTROVA_WERROR="${ZENTROVA_WERROR:-OFF}"
cmake --build build -j"$(nproc)"

if [ "$mode" = test ]; then
    cd build
    exec ctest --output-on-failure --timeout 900
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "setup: built build/app/zentrova, but there is no display to show it on (DISPLAY is not set)." >&2
    echo "setup: start it from a desktop session: build/app/zentrova" >&2
    exit 1
fi
if [ "$(id -u)" = 0 ]; then
    # The web engine refuses to run as root with its sandbox on.
    echo "setup: running the browser as root, without its sandbox; prefer a normal user account." >&2
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec build/app/zentrova
