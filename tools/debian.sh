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
