#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it installs only
# what is missing and runs `apt-get update` at most once.
#
# Windows programs under Wine are drawn with Windows' usual fonts: Wine's own (MS Sans Serif,
# Tahoma, Marlett) and the metric-compatible Liberation fonts standing for Arial, Times New
# Roman and Courier New (scripts/wine-run.sh maps them in every prefix).
#
# Both Windows routes are provided for: mingw-w64 for i686 (the product) and x86_64, and
# 64-bit Wine beside the 32-bit one. Some machines cannot run i386 programs at all; there
# 32-bit Wine (wine32:i386) may not install or start, which only rules out the win32 route
# of the tests (scripts/wine-arch.sh chooses), so its failure is reported and not fatal.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine64
  fonts-wine fonts-liberation fonts-liberation2
  xvfb xdotool imagemagick x11-utils
  zip unzip libarchive-tools libdeflate-tools python3 libdeflate-dev locales
  hyperfine strace
)
wine32_package=wine32:i386

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

installed() {
  [ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)" = "install ok installed" ]
}

updated=0
apt_update() {
  [ $updated = 1 ] && return
  "${sudo_cmd[@]}" apt-get update -qq
  updated=1
}

apt_install() {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  apt_update
fi

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  apt_update
  apt_install "${missing[@]}"
fi

if ! installed "$wine32_package"; then
  echo "deps: installing $wine32_package"
  apt_update
  apt_install "$wine32_package" ||
    echo "deps: $wine32_package could not be installed; only the win64 route of the Windows tests is open"
fi

# Wine runs the Windows suites as a Russian Windows under the Unix locale ru_RU.UTF-8
# (scripts/wine-run.sh). The locale must exist: without it the C library falls back to
# ASCII and Wine cannot map file names that are not ASCII.
if [ "$(LC_ALL=ru_RU.UTF-8 locale charmap 2>/dev/null)" != UTF-8 ]; then
  echo "deps: generating the locale ru_RU.UTF-8"
  "${sudo_cmd[@]}" localedef -i ru_RU -c -f UTF-8 -A /usr/share/locale/locale.alias ru_RU.UTF-8
fi

# The mingw compilers come in two thread models; the POSIX one carries std::thread and
# std::mutex, which GoogleTest needs. (The toolchain files name the -posix compilers; the
# default is set too for anyone who calls the plain names.)
if command -v update-alternatives >/dev/null; then
  for target in i686-w64-mingw32 x86_64-w64-mingw32; do
    for tool in gcc g++; do
      alt=/usr/bin/$target-$tool-posix
      [ -x "$alt" ] && "${sudo_cmd[@]}" update-alternatives --set $target-$tool "$alt" >/dev/null 2>&1 || true
    done
  done
fi
echo "deps: all present"
