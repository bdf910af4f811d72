#!/usr/bin/env bash
# Installs what Querno needs to build and test on Debian 12 (apt-get; sudo
# when not root). Quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-tidy clang-format valgrind
  libfreetype-dev libpng-dev zlib1g-dev
  xfonts-base jlha-utils lhasa tmux python3
  enscript ghostscript poppler-utils
  man-db groff-base bsdextrautils dpkg-dev
  cups-daemon cups-client cups-ipp-utils cups
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
