#!/bin/bash
# Installs the Debian packages that building and testing papanel need, if they
# are missing. Usage: scripts/install-deps.sh [extra packages...]
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config binutils
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    libglib2.0-dev libx11-dev libxcb1-dev nlohmann-json3-dev locales
    xvfb xauth x11-utils xdotool imagemagick fonts-wqy-microhei jq
    g++-mingw-w64-i686
    clang-14 libclang-rt-14-dev llvm-14
    dpkg-dev file
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

# shellcheck source=SCRIPTDIR/as-root.sh
. "$(dirname "$0")/as-root.sh"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update
as_root apt-get install -y --no-install-recommends "${missing[@]}"
