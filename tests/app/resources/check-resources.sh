#!/bin/bash
# Checks the executable's resources without a Windows build:
#   - the .rc compiles with MinGW's windres and holds the icon, manifest and version block;
#   - the manifest is well-formed XML with the required settings;
#   - the desktop entry passes desktop-file-validate;
#   - every PNG and every image in the .ico has the size it claims.
# Needs: binutils-mingw-w64-x86-64, mingw-w64-x86-64-dev, cpp, libxml2-utils,
# desktop-file-utils, coreutils (od).
#
# Usage: check-resources.sh SOURCE_DIR [SCRATCH_DIR]
set -u

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 SOURCE_DIR [SCRATCH_DIR]" >&2
    exit 2
fi

res=$(cd "$1" && pwd)/app/resources
if [ ! -d "$res" ]; then
    echo "FAIL: no resource directory at $res" >&2
    exit 2
fi

if [ $# -eq 2 ]; then
    scratch=$2/resource-checks
    rm -rf "$scratch"
    mkdir -p "$scratch"
else
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
fi

sizes=(16 24 32 48 64 128 256)
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
ok() {
    echo "ok:   $*"
}
# need TOOL PACKAGE: reports a missing tool once and returns non-zero.
need() {
    if ! command -v "$1" > /dev/null 2>&1; then
        fail "$1 not found (install $2)"
        return 1
    fi
}

# --- binary helpers (od is in coreutils, so these work without ImageMagick) ---

# bytes FILE OFFSET COUNT: the bytes as decimal numbers, one line.
bytes() {
    od -A n -t u1 -v -j "$2" -N "$3" "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'
}
le16() {
    local b
    read -r -a b <<< "$(bytes "$1" "$2" 2)"
    echo $((b[0] + (b[1] << 8)))
}
le32() {
    local b
    read -r -a b <<< "$(bytes "$1" "$2" 4)"
    echo $((b[0] + (b[1] << 8) + (b[2] << 16) + (b[3] << 24)))
}
be32() {
    local b
    read -r -a b <<< "$(bytes "$1" "$2" 4)"
    echo $(((b[0] << 24) + (b[1] << 16) + (b[2] << 8) + b[3]))
}
png_signature="137 80 78 71 13 10 26 10"

# --- 1. Windows resource script ---

rc_dump=$scratch/zentrova-dump.rc
if need x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64 && need cpp cpp; then
    if [ ! -f /usr/x86_64-w64-mingw32/include/winver.h ]; then
        fail "winver.h not found under /usr/x86_64-w64-mingw32/include (install mingw-w64-x86-64-dev)"
    fi
    # --preprocessor=cpp: the MinGW gcc is not installed, the host cpp does the job.
    windres_flags=(--preprocessor=cpp -DRC_INVOKED -D_WIN32 -D_WIN64
                   -I/usr/x86_64-w64-mingw32/include -I"$res")
    if x86_64-w64-mingw32-windres "${windres_flags[@]}" -i "$res/zentrova.rc" \
            -O coff -o "$scratch/zentrova-rc.o" > "$scratch/windres-coff.log" 2>&1; then
        ok "zentrova.rc compiles to a COFF object"
    else
        fail "windres could not compile zentrova.rc to a COFF object:"
        sed 's/^/      /' "$scratch/windres-coff.log"
    fi
    if x86_64-w64-mingw32-windres "${windres_flags[@]}" -i "$res/zentrova.rc" \
            -O res -o "$scratch/zentrova.res" > "$scratch/windres-res.log" 2>&1 &&
       x86_64-w64-mingw32-windres -i "$scratch/zentrova.res" -O rc -o "$rc_dump" \
            > "$scratch/windres-dump.log" 2>&1; then
        ok "zentrova.rc compiles to a .res that windres reads back"

        # rc_has LABEL EXTENDED-REGEX: the decompiled resources hold a line matching it.
        rc_has() {
            if grep -Eq -- "$2" "$rc_dump"; then
                ok "resources: $1"
            else
                fail "resources: $1 missing (no line matching /$2/ in the decompiled .res)"
            fi
        }
        rc_has 'group icon "MAINICON"' '^"MAINICON" 14 '
        icons=$(grep -c 'RT_ICON \*/' "$rc_dump")
        if [ "$icons" -eq "${#sizes[@]}" ]; then
            ok "resources: MAINICON holds ${#sizes[@]} images"
        else
            fail "resources: expected ${#sizes[@]} icon images, found $icons"
        fi
        rc_has "manifest as resource 1 of type 24" '^1 24 '
        rc_has "manifest text embedded" 'PerMonitorV2'
        rc_has "version block" '^1 VERSIONINFO'
        rc_has "FILEVERSION 1.0.0.0" '^ *FILEVERSION 1, 0, 0, 0$'
        rc_has "PRODUCTVERSION 1.0.0.0" '^ *PRODUCTVERSION 1, 0, 0, 0$'
        rc_has "FILEOS VOS_NT_WINDOWS32" '^ *FILEOS 0x40004$'
        rc_has "FILETYPE VFT_APP" '^ *FILETYPE 0x1$'
        rc_has 'string table 040904B0' '^ *BLOCK "040904B0"$'
        rc_has 'FileDescription "Zentrova"' '^ *VALUE "FileDescription", "Zentrova"$'
        rc_has 'ProductName "Zentrova"' '^ *VALUE "ProductName", "Zentrova"$'
        rc_has 'FileVersion "1.0.0.0"' '^ *VALUE "FileVersion", "1.0.0.0"$'
        rc_has 'ProductVersion "1.0.0.0"' '^ *VALUE "ProductVersion", "1.0.0.0"$'
        rc_has 'InternalName "Zentrova.exe"' '^ *VALUE "InternalName", "Zentrova.exe"$'
        rc_has 'OriginalFilename "Zentrova.exe"' '^ *VALUE "OriginalFilename", "Zentrova.exe"$'
        rc_has 'Translation 0x409, 1200' '^ *VALUE "Translation", 0x409, 1200$'
    else
        fail "windres could not compile zentrova.rc to a .res or read it back:"
        cat "$scratch/windres-res.log" "$scratch/windres-dump.log" 2> /dev/null | sed 's/^/      /'
    fi
fi

# --- 2. Manifest ---

manifest=$res/zentrova.manifest
if need xmllint libxml2-utils; then
    if xmllint --noout "$manifest" > "$scratch/xmllint.log" 2>&1; then
        ok "zentrova.manifest is well-formed XML"

        # el NAMESPACE NAME: an XPath step for NAME in NAMESPACE. xmllint's
        # --xpath has no prefix registration, so match local name and URI.
        el() {
            echo "*[local-name()='$2' and namespace-uri()='$1']"
        }
        asm1=urn:schemas-microsoft-com:asm.v1
        asm3=urn:schemas-microsoft-com:asm.v3
        compat=urn:schemas-microsoft-com:compatibility.v1
        ws2005=http://schemas.microsoft.com/SMI/2005/WindowsSettings
        ws2016=http://schemas.microsoft.com/SMI/2016/WindowsSettings
        lower="translate(normalize-space(.),'ABCDEFGHIJKLMNOPQRSTUVWXYZ','abcdefghijklmnopqrstuvwxyz')"
        assembly="/$(el $asm1 assembly)[@manifestVersion='1.0']"

        # mf_is LABEL XPATH EXPECTED: the XPath value, as xmllint prints it.
        mf_is() {
            local got
            got=$(xmllint --xpath "$2" "$manifest" 2> /dev/null)
            if [ "$got" = "$3" ]; then
                ok "manifest: $1"
            else
                fail "manifest: $1 (got '${got:-nothing}', expected '$3')"
            fi
        }
        mf_is "one assembly root, manifestVersion 1.0" "count($assembly)" 1
        mf_is "assemblyIdentity: win32, version 1.0.0.0, any processor, named" \
            "count($assembly/$(el $asm1 assemblyIdentity)[@type='win32' and @version='1.0.0.0' and @processorArchitecture='*' and string-length(@name) > 0])" 1
        mf_is "depends on Common-Controls 6.0.0.0, any processor and language" \
            "count($assembly/$(el $asm1 dependency)/$(el $asm1 dependentAssembly)/$(el $asm1 assemblyIdentity)[@type='win32' and @name='Microsoft.Windows.Common-Controls' and @version='6.0.0.0' and @processorArchitecture='*' and @publicKeyToken='6595b64144ccf1df' and @language='*'])" 1
        mf_is "execution level asInvoker, no UI access" \
            "count($assembly/$(el $asm3 trustInfo)/$(el $asm3 security)/$(el $asm3 requestedPrivileges)/$(el $asm3 requestedExecutionLevel)[@level='asInvoker' and @uiAccess='false'])" 1
        os_base="$assembly/$(el $compat compatibility)/$(el $compat application)/$(el $compat supportedOS)"
        for entry in "Vista:e2011457-1546-43c5-a5fe-008deee3d3f0" \
                     "7:35138b9a-5d96-4fbd-8e2d-a2440225f93a" \
                     "8:4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" \
                     "8.1:1f676c76-80e1-4239-95bb-83d0f6d0da78" \
                     "10:8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"; do
            mf_is "supports Windows ${entry%%:*}" \
                "count(${os_base}[translate(@Id,'ABCDEF','abcdef')='{${entry#*:}}'])" 1
        done
        settings="$assembly/$(el $asm3 application)/$(el $asm3 windowsSettings)"
        # Windows reads these values case-insensitively.
        mf_is 'dpiAware "true/pm" (2005 namespace), declared once' \
            "concat(count($settings/$(el $ws2005 dpiAware)), ' ', count($settings/$(el $ws2005 dpiAware)[$lower='true/pm']))" "1 1"
        mf_is 'dpiAwareness "PerMonitorV2" (2016 namespace), declared once' \
            "concat(count($settings/$(el $ws2016 dpiAwareness)), ' ', count($settings/$(el $ws2016 dpiAwareness)[$lower='permonitorv2']))" "1 1"
        # Qt sets its own awareness; any other DPI declaration would conflict.
        mf_is "no other DPI settings" \
            "count(//*[local-name()='dpiAware' or local-name()='dpiAwareness'])" 2
    else
        fail "zentrova.manifest is not well-formed XML:"
        sed 's/^/      /' "$scratch/xmllint.log"
    fi
    for xml in zentrova.qrc zentrova.svg; do
        if xmllint --noout "$res/$xml" > "$scratch/xmllint-$xml.log" 2>&1; then
            ok "$xml is well-formed XML"
        else
            fail "$xml is not well-formed XML:"
            sed 's/^/      /' "$scratch/xmllint-$xml.log"
        fi
    done
fi

# --- 3. Desktop entry ---

desktop=$res/zentrova.desktop
if need desktop-file-validate desktop-file-utils; then
    if desktop-file-validate "$desktop" > "$scratch/desktop.log" 2>&1 &&
       ! grep -q 'error:' "$scratch/desktop.log"; then
        ok "zentrova.desktop passes desktop-file-validate"
        sed 's/^/      /' "$scratch/desktop.log"
    else
        fail "zentrova.desktop fails desktop-file-validate:"
        sed 's/^/      /' "$scratch/desktop.log"
    fi
fi
# The menu finds the program and icon by these names, as the install rules place them.
for line in 'Type=Application' 'Name=Zentrova' 'Exec=zentrova' 'Icon=zentrova' 'Terminal=false'; do
    if grep -qx -- "$line" "$desktop"; then
        ok "desktop entry has $line"
    else
        fail "desktop entry lacks the line $line"
    fi
done

# --- 4. Icon images ---

for n in "${sizes[@]}"; do
    png=$res/icons/zentrova-$n.png
    if [ ! -f "$png" ]; then
        fail "icons/zentrova-$n.png is missing"
        continue
    fi
    if [ "$(bytes "$png" 0 8)" != "$png_signature" ] || [ "$(bytes "$png" 12 4)" != "73 72 68 82" ]; then
        fail "icons/zentrova-$n.png is not a PNG"
        continue
    fi
    w=$(be32 "$png" 16)
    h=$(be32 "$png" 20)
    colour=$(bytes "$png" 25 1)
    if [ "$w" -eq "$n" ] && [ "$h" -eq "$n" ]; then
        ok "icons/zentrova-$n.png is ${w}x${h}"
    else
        fail "icons/zentrova-$n.png is ${w}x${h}, expected ${n}x${n}"
    fi
    # Colour types 4 and 6 carry alpha: the rounded corners must be transparent.
    if [ "$colour" != 4 ] && [ "$colour" != 6 ]; then
        fail "icons/zentrova-$n.png has no alpha channel (PNG colour type $colour)"
    fi
    if ! grep -q "alias=\"zentrova-$n.png\">icons/zentrova-$n.png<" "$res/zentrova.qrc"; then
        fail "zentrova.qrc does not list icons/zentrova-$n.png as zentrova-$n.png"
    fi
done
if [ -f "$res/zentrova.svg" ]; then
    ok "zentrova.svg present"
else
    fail "zentrova.svg is missing"
fi

ico=$res/zentrova.ico
if [ ! -f "$ico" ]; then
    fail "zentrova.ico is missing"
elif [ "$(le16 "$ico" 0)" -ne 0 ] || [ "$(le16 "$ico" 2)" -ne 1 ]; then
    fail "zentrova.ico does not start with an icon directory"
else
    count=$(le16 "$ico" 4)
    ico_size=$(stat -c %s "$ico")
    found=()
    for ((i = 0; i < count; i++)); do
        entry=$((6 + 16 * i))
        read -r -a e <<< "$(bytes "$ico" "$entry" 2)"
        w=${e[0]}; h=${e[1]}
        [ "$w" -eq 0 ] && w=256    # a 0 in the directory means 256
        [ "$h" -eq 0 ] && h=256
        bpp=$(le16 "$ico" $((entry + 6)))
        len=$(le32 "$ico" $((entry + 8)))
        off=$(le32 "$ico" $((entry + 12)))
        if [ $((off + len)) -gt "$ico_size" ]; then
            fail "zentrova.ico image $i runs past the end of the file"
            continue
        fi
        # The image itself, PNG or BMP, must agree with its directory entry.
        if [ "$(bytes "$ico" "$off" 8)" = "$png_signature" ]; then
            iw=$(be32 "$ico" $((off + 16)))
            ih=$(be32 "$ico" $((off + 20)))
        else
            iw=$(le32 "$ico" $((off + 4)))
            ih=$(($(le32 "$ico" $((off + 8))) / 2))   # BMP height counts the AND mask too
        fi
        if [ "$w" -ne "$h" ] || [ "$iw" -ne "$w" ] || [ "$ih" -ne "$h" ]; then
            fail "zentrova.ico image $i: directory says ${w}x${h}, data is ${iw}x${ih}"
        fi
        if [ "$bpp" -ne 32 ]; then
            fail "zentrova.ico image $i (${w}x${h}) has $bpp bits per pixel, expected 32"
        fi
        found+=("$w")
    done
    want=$(printf '%s\n' "${sizes[@]}" | sort -n | tr '\n' ' ')
    got=$(printf '%s\n' "${found[@]}" | sort -n | tr '\n' ' ')
    if [ "$got" = "$want" ]; then
        ok "zentrova.ico holds ${want% }"
    else
        fail "zentrova.ico holds sizes '${got% }', expected '${want% }'"
    fi
fi

echo
if [ "$failures" -ne 0 ]; then
    echo "resource checks: $failures failed"
    exit 1
fi
echo "resource checks: all passed"
