#!/bin/bash
# check-windows-sources.sh SOURCE_DIR SCRATCH_DIR: the Windows-only sources (*_win.cpp)
# compile for 64-bit Windows with MinGW, warnings as errors, against MinGW's own Windows
# headers and no Qt at all (only the folders holding them are include paths, so a Qt
# include fails), and link into one program with the Windows libraries the build names.
# Also checks that the build adds each of them, and that no other source includes
# <windows.h>, so all the Windows API code is in the files checked here.
set -uo pipefail
src=$(cd "$1" && pwd)
scratch=$2/windows-sources
rm -rf "$scratch"
mkdir -p "$scratch"
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" > /dev/null || { echo "FAIL: $cxx missing (apt-get install g++-mingw-w64-x86-64)"; exit 1; }
folders=(app platform settings)
flags=(-std=c++17 -Wall -Wextra -Werror -I"$src/app" -I"$src/platform")

fail=0
mapfile -t sources < <(cd "$src" && find "${folders[@]}" -name '*_win.cpp' | sort)
if [ ${#sources[@]} -eq 0 ]; then
    echo "FAIL: no *_win.cpp sources under ${folders[*]}"
    exit 1
fi

objects=()
for file in "${sources[@]}"; do
    object=$scratch/$(basename "$file" .cpp).o
    if out=$("$cxx" "${flags[@]}" -c "$src/$file" -o "$object" 2>&1); then
        echo "ok: $file compiles"
        objects+=("$object")
    else
        echo "FAIL: $file"
        echo "$out" | head -n 20
        fail=1
    fi
    if ! grep -qw "$(basename "$file")" "$src/$(dirname "$file")/CMakeLists.txt"; then
        echo "FAIL: $(dirname "$file")/CMakeLists.txt does not add $(basename "$file")"
        fail=1
    fi
done

if [ $fail -eq 0 ]; then
    if out=$("$cxx" "${flags[@]}" "$src/tests/app/windowslink.cpp" "${objects[@]}" -o "$scratch/windowslink.exe" \
        -luser32 -lgdi32 2>&1); then
        echo "ok: they link into one Windows program"
    else
        echo "FAIL: linking the Windows-only sources"
        echo "$out" | head -n 20
        fail=1
    fi
fi

others=$(cd "$src" && grep -rlE '^\s*#\s*include\s*<windows\.h>' app browser downloads mainwindow permissions platform settings | grep -v '_win\.cpp$')
if [ -n "$others" ]; then
    echo "FAIL: the Windows API is used outside the *_win.cpp files:"
    echo "$others"
    fail=1
fi
exit $fail
