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

# Adds the i386 architecture to dpkg once, for the 32-bit packages (the i386
# build's libraries, Wine's 32-bit half), and fetches its package lists.
add_i386_architecture() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "Adding the i386 architecture to dpkg"
        as_root dpkg --add-architecture i386
        as_root apt-get update
    fi
}
