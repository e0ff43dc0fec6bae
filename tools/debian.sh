# Shell functions that build.sh and tools/windows.sh share, sourced by both: installing
# Debian packages and generating locales, through sudo when not run as root.

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the named Debian packages that are missing.
install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        sudo_if_needed apt-get update -q
        sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
}

# Enables the named locales (ru_RU.UTF-8 and the like) in /etc/locale.gen and generates
# them, when they are missing.
generate_locales() {
    local need_gen=0
    for loc in "$@"; do
        if ! locale -a 2>/dev/null | grep -qi "^${loc%%.*}\.utf-\?8$"; then
            sudo_if_needed sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
            need_gen=1
        fi
    done
    if [ "$need_gen" = 1 ]; then sudo_if_needed locale-gen; fi
}

# This machine's Debian package sources for bookworm (deb822 or one-line) as one-line
# entries of the given type (deb or deb-src), for a root made from the same mirror or
# for the source packages; other vendors' repositories are left out.
debian_sources() {
    local type=$1 suite=bookworm
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v suite="$suite" -v type="$type" '
            function flush(   n, i, s) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no") {
                    n = split(suites, s, " ")
                    for (i = 1; i <= n; i++)
                        if (s[i] ~ ("^" suite "(-updates|-security)?$")) print type " " uri " " s[i] " " comps
                }
                types = uri = suites = comps = enabled = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            {
                key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
                if (key == "types") types = $0
                else if (key == "uris") { split($0, u, " "); uri = u[1] }
                else if (key == "suites") suites = $0
                else if (key == "components") comps = $0
                else if (key == "enabled") enabled = tolower($0)
            }
            END { flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v suite="$suite" -v type="$type" '
            /^deb[ \t]/ {
                sub(/\[[^]]*\]/, "")
                if ($3 ~ ("^" suite "(-updates|-security)?$")) {
                    line = type " " $2 " " $3; for (i = 4; i <= NF; i++) line = line " " $i; print line
                }
            }' "$f"
    done
}
