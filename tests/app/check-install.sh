#!/bin/bash
# check-install.sh BUILD_DIR: installs into a scratch prefix and checks what a desktop
# needs to list and start the program.
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; else echo "ok: $1"; fi; }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
entry="$prefix/share/applications/zentrova.desktop"
check "executable installed" "[ -x '$prefix/bin/zentrova' ]"
check "desktop entry valid" "desktop-file-validate '$entry'"
check "entry starts the installed executable" "grep -qx 'Exec=\"$prefix/bin/zentrova\"' '$entry'"
check "entry names the icon" "grep -qx 'Icon=zentrova' '$entry'"
for size in 16 24 32 48 64 128 256; do
    check "icon ${size}x${size}" "[ -s '$prefix/share/icons/hicolor/${size}x${size}/apps/zentrova.png' ]"
done
check "scalable icon" "[ -s '$prefix/share/icons/hicolor/scalable/apps/zentrova.svg' ]"
exit $fail
