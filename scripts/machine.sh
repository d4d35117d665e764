# shellcheck shell=bash
# Sourced by scripts/test-all.sh: what this machine runs, found by running tiny
# programs, not guessed from its name.
#
#   machine_linux32 DIR     prints "native" when this kernel executes an i386
#                           Linux program itself, "no" otherwise (DIR: scratch)
#   machine_emulate_i386 DIR
#                           makes i386 Linux programs run under qemu-user
#                           (machine_install_qemu), registered with the
#                           kernel's binfmt_misc, so that they, their children
#                           and ctest run unchanged; prints "emulated" when a
#                           probe then runs, "no" if not
#   machine_unregister_i386 removes what machine_emulate_i386 registered
#   machine_windows ARCH DIR
#                           prints "yes" when Wine runs a tiny Windows program
#                           of ARCH (i686 or x86_64), "no" otherwise
#
# PAPANEL_ASSUME_NO_32BIT=1 makes a machine that runs 32-bit programs take the
# path of one that cannot: machine_linux32 answers "no" (the i386 suite then
# runs under qemu-user, which binfmt_misc puts before the kernel's own ELF
# loader), and no 32-bit Windows program is tried.

[ -n "${machine_loaded:-}" ] && return 0
machine_loaded=1
machine_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/as-root.sh
. "$machine_here/as-root.sh"

machine_binfmt=/proc/sys/fs/binfmt_misc
machine_binfmt_name=papanel-i386
machine_registered=

# A static i386 program that sleeps a fifth of a second and exits with 42,
# assembled and linked by binutils alone (no 32-bit C library needed).
machine_i386_probe() {
    local dir=$1
    cat >"$dir/probe32.s" <<'EOF'
.globl _start
_start:
    movl $162, %eax          # nanosleep(&interval, 0)
    movl $interval, %ebx
    xorl %ecx, %ecx
    int $0x80
    movl $1, %eax            # exit(42)
    movl $42, %ebx
    int $0x80
.data
interval: .long 0, 200000000
EOF
    as --32 "$dir/probe32.s" -o "$dir/probe32.o" && ld -m elf_i386 "$dir/probe32.o" -o "$dir/probe32"
}

# Runs the probe; prints "native" (the kernel ran it: its /proc/PID/exe is the
# probe itself), "emulated" (it ran inside an interpreter) or "no".
machine_run_i386_probe() {
    local dir=$1 pid exe status
    "$dir/probe32" 2>/dev/null &
    pid=$!
    sleep 0.1
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
    status=0
    wait "$pid" 2>/dev/null || status=$?
    if [ "$status" -ne 42 ]; then
        echo no
    elif [ "$exe" = "$(readlink -f "$dir/probe32")" ]; then
        echo native
    else
        echo emulated
    fi
}

machine_linux32() {
    local dir=$1 answer
    if [ "${PAPANEL_ASSUME_NO_32BIT:-0}" = 1 ]; then
        echo no
        return
    fi
    machine_i386_probe "$dir" >/dev/null 2>&1 || { echo no; return; }
    # Our own interpreter, left registered by a run that was killed, would
    # answer in the kernel's place.
    machine_unregister_i386
    answer=$(machine_run_i386_probe "$dir")
    # An interpreter registered by someone else is not the kernel.
    [ "$answer" = native ] && echo native || echo no
}

machine_emulate_i386() {
    local dir=$1 qemu=/usr/bin/qemu-i386
    machine_install_qemu >&2 || { echo no; return; }
    machine_i386_probe "$dir" >/dev/null 2>&1 || { echo no; return; }
    if [ ! -e "$machine_binfmt/register" ]; then
        as_root mount -t binfmt_misc binfmt_misc "$machine_binfmt" >&2 || true
    fi
    if [ -e "$machine_binfmt/register" ]; then
        [ -e "$machine_binfmt/$machine_binfmt_name" ] && machine_unregister_i386
        # The i386 ELF executable header (qemu's own magic and mask); F: the
        # interpreter is opened now, so it is found in any mount namespace.
        printf '%s' ":$machine_binfmt_name:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:$qemu:F" |
            as_root tee "$machine_binfmt/register" >/dev/null && machine_registered=1
    fi
    machine_run_i386_probe "$dir"
}

# qemu-user from the suite's backports (Debian 12: qemu 10). Debian 12's own
# qemu-user (7.2) will not do for the test suite: it refuses
# clone(CLONE_PIDFD) while it reports pidfd support, so Qt's QProcess gets no
# child and pid -1 (and a later QProcess::kill() is kill(-1, SIGKILL), which
# ends every process the user may signal); and a GLib main loop never
# dispatches a Unix signal source (g_unix_signal_add) under it. The
# backports suite is added once; apt takes nothing else from it unless asked.
machine_install_qemu() {
    local codename list=/etc/apt/sources.list.d/papanel-backports.sources
    if [ -x /usr/bin/qemu-i386 ] && /usr/bin/qemu-i386 --version | grep -qE 'version ([89]|[1-9][0-9])\.'; then
        return 0
    fi
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || { echo "machine: no Debian code name in /etc/os-release" >&2; return 1; }
    if ! grep -rqs "$codename-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
        printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: %s-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$codename" | as_root tee "$list" >/dev/null
    fi
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        -t "$codename-backports" qemu-user
}

machine_unregister_i386() {
    if [ -e "$machine_binfmt/$machine_binfmt_name" ]; then
        echo -1 | as_root tee "$machine_binfmt/$machine_binfmt_name" >/dev/null || true
    fi
    machine_registered=
}

# Wine for ARCH, a prefix of its own (scripts/wine-session.sh), and a tiny
# program of that architecture, which must exit with 42.
machine_windows() {
    local arch=$1 dir=$2 status
    if [ "$arch" = i686 ] && [ "${PAPANEL_ASSUME_NO_32BIT:-0}" = 1 ]; then
        echo no
        return
    fi
    printf 'int main(void) { return 42; }\n' >"$dir/probe.c"
    "$arch-w64-mingw32-gcc" -O2 -o "$dir/probe-$arch.exe" "$dir/probe.c" >/dev/null 2>&1 || { echo no; return; }
    status=0
    PAPANEL_WINE_ARCH=$arch timeout 300 "$machine_here/wine-run.sh" "$dir/probe-$arch.exe" \
        >/dev/null 2>&1 || status=$?
    [ "$status" -eq 42 ] && echo yes || echo no
}
