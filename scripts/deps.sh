#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it installs only
# what is missing and runs `apt-get update` at most once.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  xvfb xdotool imagemagick x11-utils
  zip unzip libarchive-tools libdeflate-tools python3 libdeflate-dev
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif [ "${need_update:-0}" = 1 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi

# The mingw compilers come in two thread models; the POSIX one carries std::thread and
# std::mutex, which GoogleTest needs.
if command -v update-alternatives >/dev/null; then
  for tool in gcc g++; do
    alt=/usr/bin/i686-w64-mingw32-$tool-posix
    [ -x "$alt" ] && "${sudo_cmd[@]}" update-alternatives --set i686-w64-mingw32-$tool "$alt" >/dev/null 2>&1 || true
  done
fi
echo "deps: all present"
