# shellcheck shell=bash
# Sourced by setup.sh and .ci/run: which mirror apt on this machine takes a Debian
# release from, as apt's own configuration says (no mirror is named here).

# debian_mirror SUITE: the address of the first source that apt reads for SUITE (e.g.
# trixie), of those in /etc/apt/sources.list and then sources.list.d's .list (one-line)
# and .sources (deb822) files in name order, as apt reads them; nothing when there is
# none. Only binary sources (deb) count, and deb822 ones switched off (Enabled: no) do not.
debian_mirror() {
    local suite=$1 files=() file
    [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
    for file in /etc/apt/sources.list.d/*; do
        case $file in
        *.list | *.sources) [ -f "$file" ] && files+=("$file") ;;
        esac
    done
    [ ${#files[@]} -gt 0 ] || return 0
    awk -v suite="$suite" '
        function found(uri) { print uri; done = 1; exit }
        # A deb822 stanza ends at a blank line or with its file.
        function end_stanza() {
            if (types && uri != "" && serves && !disabled) found(uri)
            types = 0; uri = ""; serves = 0; disabled = 0
        }
        function names_suite(from,   i) {
            for (i = from; i <= NF; i++) if ($i == suite) return 1
            return 0
        }
        FNR == 1 { end_stanza() }
        FILENAME ~ /\.sources$/ {
            if (!NF) { end_stanza(); next }
            if ($0 ~ /^[[:space:]]*#/ || $0 ~ /^[[:space:]]/) next
            field = tolower($1)
            if (field == "types:") types = names_type()
            else if (field == "uris:") uri = $2
            else if (field == "suites:") serves = names_suite(2)
            else if (field == "enabled:") disabled = tolower($2) == "no"
            next
        }
        function names_type(   i) {
            for (i = 2; i <= NF; i++) if ($i == "deb") return 1
            return 0
        }
        # One line a source: deb [options] address suite components
        $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) while (i <= NF && $i !~ /\]$/) i++
            if ($i ~ /^\[/ || $i ~ /\]$/) i++
            if ($(i + 1) == suite) found($i)
        }
        END { if (!done) end_stanza() }' "${files[@]}" 2> /dev/null
}
