#!/usr/bin/env bash
# Installs the Debian packages the game builds against; does nothing when all are present.
# Extra package names given as arguments are installed too (scripts/bench asks for its tools).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang-format-14
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libbox2d-dev libsqlite3-dev nlohmann-json3-dev
  libsodium-dev libcurl4-openssl-dev zlib1g-dev python3
  libgtest-dev libgmock-dev libbenchmark-dev
  fonttools fonts-noto-core fonts-ipafont-gothic
  espeak-ng sox libsox-fmt-base
  xvfb xauth xdotool x11-utils
  librsvg2-bin dpkg-dev file appstream desktop-file-utils lintian devscripts
  libcpp-httplib-dev libhiredis-dev libsodium-dev libutf8proc-dev redis-server python3
  zlib1g-dev bubblewrap redis-sentinel curl
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
