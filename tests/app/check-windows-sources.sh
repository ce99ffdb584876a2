#!/bin/bash
# check-windows-sources.sh SOURCE_DIR: compiles every program source for 64-bit Windows
# (MinGW, syntax only, against this machine's Qt headers), so the Windows-only code
# paths keep compiling although Windows itself can't be built here.
set -uo pipefail
src=$1
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || { echo "FAIL: $cxx missing (apt-get install g++-mingw-w64-x86-64)"; exit 1; }
qt=$(dirname "$(dirname "$(find /usr/include -path '*/qt6/QtCore/qglobal.h' -print -quit)")")
version=$(ls "$qt/QtCore" | grep -E '^[0-9]+\.[0-9]+\.[0-9]+$' | head -n1)
includes=(-I"$qt")
for module in QtCore QtGui QtWidgets QtOpenGL QtOpenGLWidgets QtWebEngineCore QtWebEngineWidgets; do
    includes+=(-I"$qt/$module")
done
includes+=(-I"$qt/QtCore/$version" -I"$qt/QtCore/$version/QtCore" -I"$qt/QtGui/$version" -I"$qt/QtGui/$version/QtGui")
includes+=(-I"$src")

fail=0
for file in "$src"/app/*.cpp "$src"/ui/*.cpp "$src"/settings/*.cpp; do
    # Qt's Linux headers carry dllimport mismatches that are not ours: keep errors only.
    if out=$("$cxx" -std=c++17 -fsyntax-only -w "${includes[@]}" "$file" 2>&1); then
        echo "ok: ${file#$src/}"
    else
        echo "FAIL: ${file#$src/}"
        echo "$out" | grep -E 'error' | head -n 5
        fail=1
    fi
done
exit $fail
