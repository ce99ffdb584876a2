#!/bin/bash
# setup.sh run|test|build — for a fresh Debian 12 or 13 machine, or Debian testing or unstable.
#   run:  from your own account: installs what is missing (through sudo, or it prints
#         the one root command to run), builds, and starts Zentrova as you, with the
#         web engine's sandbox on. Through sudo it only installs: the browser is never
#         built or started as root on a user's behalf. Run as root itself (a container,
#         a root desktop) it works, without the sandbox, and says so.
#   test: as root (as CI runs it) or from your own account: the build step below, then
#         every test with CTest, as many at once as there are cores. GUI tests start
#         their own X server (Xvfb) or headless Wayland compositor (sway), so no
#         display is needed.
#   build: test's build step alone: installs what the tests need too, configures
#         build/ and builds every target, tests and benchmarks included; runs nothing.
#   packages run|test|build: as root, only installs what that mode needs (what the
#         others ask a user without sudo to run as root).
# On Debian 13 the web engine comes from trixie-backports (a newer Chromium than
# Debian 13's own); ZENTROVA_BACKPORTS=no keeps Debian 13's own engine. Debian 12,
# testing and unstable take their own engine (backports follow testing).
# ZENTROVA_WERROR=ON in the environment turns compiler warnings into errors (CI does).
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD

say() { echo "setup: $*" >&2; }

mode=${1:-}
only_packages=0
if [ "$mode" = packages ]; then
    only_packages=1
    mode=${2:-}
fi
case "$mode" in
    run | test | build) ;;
    *) echo "usage: $0 run|test|build|packages run|packages test|packages build" >&2; exit 2 ;;
esac
# test and build need the same packages and build the same.
with_tests=0
[ "$mode" != run ] && with_tests=1

# The Debian mirror apt takes a release from.
# shellcheck source=tools/debian-mirror.sh
. "$here/tools/debian-mirror.sh"

# Whether the word given first is one of the others.
listed() {
    local word=$1
    shift
    [[ " $* " == *" $word "* ]]
}

build_packages=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-webengine-dev libqt6webenginecore6-bin
    qt6-qpa-plugins qt6-wayland libgl-dev libvulkan-dev
    fonts-dejavu-core fonts-noto-cjk qt6-translations-l10n
    # GNOME's light or dark (GTK's settings) reaches Qt through its GTK theme, which
    # libqt6gui6 only recommends.
    qt6-gtk-platformtheme
)
test_packages=(
    xvfb x11-xserver-utils x11-utils openbox wmctrl xdotool sway wtype grim libsm-dev
    python3 openssl libnss3-tools
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev g++-mingw-w64-x86-64 libxml2-utils desktop-file-utils
    clang-format clang libclang-rt-dev
)

packages=("${build_packages[@]}")
[ $with_tests = 1 ] && packages+=("${test_packages[@]}")

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }

# Japanese input: an input method reaches Qt 6 programs through its own Qt 6 module, where
# it has one (ibus's comes with Qt). The tests type through a real fcitx5 with Anthy.
[ $with_tests = 1 ] && packages+=(fcitx5 fcitx5-anthy dbus-daemon)
will_have() { installed "$1" || listed "$1" "${packages[@]}"; }
known_package() { apt-cache show --no-all-versions "$1" > /dev/null 2>&1; }
if will_have fcitx5 && ! installed fcitx5-frontend-qt6; then
    packages+=(fcitx5-frontend-qt6)
    say "adding fcitx5-frontend-qt6: Japanese typed with fcitx5, which is on this machine, reaches Qt 6 programs such as Zentrova through it"
fi
if installed uim && ! installed uim-qt6-immodule; then
    if known_package uim-qt6-immodule; then
        packages+=(uim-qt6-immodule)
        say "adding uim-qt6-immodule: Japanese typed with uim, which is on this machine, reaches Qt 6 programs such as Zentrova through it"
    else
        # im-config's choice: the user's own, else the system's.
        user_home=$HOME
        [ -n "${SUDO_USER:-}" ] && user_home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
        im_choice=
        for f in "$user_home/.xinputrc" /etc/X11/xinit/xinputrc; do
            if [ -r "$f" ]; then
                im_choice=$(sed -n 's/^[[:space:]]*run_im[[:space:]]\+\([^[:space:]]*\).*/\1/p' "$f" | tail -n1)
                break
            fi
        done
        if [ "$im_choice" = uim ] || [ "${QT_IM_MODULE:-}" = uim ]; then
            say "uim is your input method, but this Debian release has no Qt 6 module for uim, so Japanese typed with it does not reach Zentrova."
            say "to type Japanese in Zentrova, use ibus or fcitx5 instead, with Mozc or Anthy (e.g. apt-get install fcitx5-mozc, or ibus-anthy), and choose it with im-config."
        fi
    fi
fi

# Debian 13's own engine is Chromium 122 with security fixes up to 132; trixie-backports
# carries a newer one, built for the same Qt, so only the engine's packages come from there.
backports=
if [ "$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")" = trixie ]; then
    case "${ZENTROVA_BACKPORTS:-yes}" in
    no | off | false | 0) say "ZENTROVA_BACKPORTS=$ZENTROVA_BACKPORTS: going on with Debian 13's own web engine" ;;
    *) backports=trixie-backports ;;
    esac
fi
# The engine's packages require each other's exact version, so all of them move together:
# these, and any other of the engine's packages already installed.
engine_packages=(
    qt6-webengine-dev libqt6webenginecore6-bin libqt6webenginecore6 libqt6webengine6-data
    libqt6webenginewidgets6 libqt6webenginequick6 qml6-module-qtwebengine
    qml6-module-qtwebengine-controlsdelegates qt6-webengine-dev-tools
    libqt6pdf6 libqt6pdfquick6 qml6-module-qtquick-pdf qt6-image-formats-plugin-pdf
)
# Those not yet at a backports version (~bpo) are to come from backports.
engine_missing=()
if [ -n "$backports" ]; then
    mapfile -t engine_installed < <(dpkg-query -W -f='${source:Package} ${Package} ${Status}\n' 2> /dev/null |
        awk '$1 == "qt6-webengine" && / ok installed$/ { print $2 }')
    for p in "${engine_packages[@]}" "${engine_installed[@]}"; do
        listed "$p" "${engine_missing[@]}" && continue
        version=$(dpkg-query -W -f='${Version}' "$p" 2> /dev/null) || version=
        [[ "$version" == *~bpo* ]] || engine_missing+=("$p")
    done
fi

# What is missing of the rest: while the engine is to come from backports, its
# packages are installed from there, not with these.
missing=()
for p in "${packages[@]}"; do
    if [ ${#engine_missing[@]} -gt 0 ] && listed "$p" "${engine_packages[@]}"; then
        continue
    fi
    installed "$p" || missing+=("$p")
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

backports_source=/etc/apt/sources.list.d/zentrova-trixie-backports.sources
apt_sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)

names_backports() { grep -Eqs '^[^#]*[[:space:]]trixie-backports([[:space:]]|$)' "${apt_sources[@]}"; }

# As root, or through sudo when the arguments are "sudo": adds trixie-backports to apt's
# sources when they name none, and installs what is missing, the engine from backports.
# Where backports can't be had it goes on with Debian 13's own engine, and leaves no
# source of its own behind.
install_as_root() {
    local added=0 mirror p from_backports=()
    if [ ${#engine_missing[@]} -gt 0 ] && ! names_backports; then
        # The mirror apt already takes Debian 13 itself from.
        mirror=$(debian_mirror trixie)
        if [ -z "$mirror" ]; then
            say "apt's sources name no Debian mirror for trixie to take trixie-backports from: going on with Debian 13's own web engine"
            backports=
        else
            printf 'Types: deb\nURIs: %s\nSuites: trixie-backports\nComponents: main\n' "$mirror" |
                "$@" tee "$backports_source" > /dev/null || return 1
            say "added $backports_source (trixie-backports from $mirror), for a newer web engine than Debian 13's own; only the engine's packages come from it"
            added=1
        fi
    fi
    if ! "$@" apt-get update; then
        # A failure that may be the source just added's is handled below: the engine is
        # then not to be had from it.
        [ $added = 1 ] || return 1
    fi
    if [ -n "$backports" ] && [ ${#engine_missing[@]} -gt 0 ]; then
        # apt-get's "package/release": that package from that release.
        for p in "${engine_missing[@]}"; do
            from_backports+=("$p/$backports")
        done
        if apt-cache madison libqt6webenginecore6 2> /dev/null | grep -q " $backports/" &&
            "$@" apt-get install -y --no-install-recommends "${missing[@]}" "${from_backports[@]}"; then
            return 0
        fi
        say "the web engine could not be had from $backports: going on with Debian 13's own web engine"
        [ $added = 1 ] && "$@" rm -f "$backports_source"
        backports=
    fi
    if [ -z "$backports" ] && [ ${#engine_missing[@]} -gt 0 ]; then
        # Debian 13's own engine after all: what is missing of it is installed with the rest.
        missing=()
        for p in "${packages[@]}"; do
            installed "$p" || missing+=("$p")
        done
    fi
    [ ${#missing[@]} -eq 0 ] || "$@" apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing() {
    [ ${#missing[@]} -eq 0 ] && [ ${#engine_missing[@]} -eq 0 ] && return 0
    local install=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ $as_root = 1 ]; then
        export DEBIAN_FRONTEND=noninteractive
        install_as_root
        return
    fi
    [ ${#missing[@]} -gt 0 ] && say "these packages are missing: ${missing[*]}"
    [ ${#engine_missing[@]} -gt 0 ] && say "the web engine is to come from $backports: ${engine_missing[*]}"
    if sudo_allowed; then
        say "installing them with sudo"
        if install_as_root sudo; then
            return 0
        fi
        say "sudo did not install them"
    fi
    say "install them as root, then run this again:"
    if [ ${#engine_missing[@]} -gt 0 ]; then
        # Adding the source and going without it where it fails takes more than one line.
        echo "    su -c 'bash $(printf %q "$here/setup.sh") packages $mode'" >&2
        say "(or keep Debian 13's own web engine: ZENTROVA_BACKPORTS=no bash setup.sh $mode)"
    else
        echo "    su -c 'apt-get update && ${install[*]}'" >&2
    fi
    exit 1
}

# The engine the program was built against, on which release: the package's version (the
# library file keeps Qt's name), and the Chromium releases the library names, its own and
# its fixes' level.
say_engine() {
    local version library chromium="" release found=() v
    version=$(dpkg-query -W -f='${Version}' libqt6webenginecore6 2> /dev/null) || return 0
    library=$(dpkg -L libqt6webenginecore6 2> /dev/null | grep '/libQt6WebEngineCore\.so\.6\.[0-9.]*$' | head -n 1) || true
    # The oldest Chromium version the library names is its own; any newer one, the level
    # of its security fixes.
    [ -n "$library" ] &&
        mapfile -t found < <(grep -aoE '(^|[^0-9.])[1-9][0-9]{2}\.0\.[0-9]{4}\.[0-9]{1,3}' "$library" |
            tr -dc '0-9.\n' | sort -uV)
    if [ ${#found[@]} -gt 0 ]; then
        chromium="Chromium ${found[0]}"
        for v in "${found[@]:1}"; do
            chromium+=", security fixes up to Chromium $v"
        done
    fi
    release=$(. /etc/os-release 2> /dev/null && echo "${PRETTY_NAME:-}") || true
    say "built against Qt WebEngine ${version%%[+-]*}${release:+ on $release} (package $version${chromium:+; $chromium})"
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

if [ $only_packages = 1 ]; then
    say "installed what \`setup.sh $mode\` needs."
    exit 0
fi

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

say_engine

if [ $with_tests = 1 ]; then
    cmake --build build -j"$(nproc)"
    [ "$mode" = build ] && exit 0
    cd build
    # Every test has a display, ports, folders and settings of its own: they run side by side.
    exec ctest --output-on-failure --timeout 900 -j"$(nproc)"
fi
# Only the program: the tests' executables are for the test and build modes.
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
