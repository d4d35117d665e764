# shellcheck shell=bash
# Sourced by the scripts that install packages: as_root COMMAND... runs a
# command as root, through sudo unless the script already runs as root.
as_root() {
    if [ "$(id -u)" -ne 0 ]; then
        sudo "$@"
    else
        "$@"
    fi
}
