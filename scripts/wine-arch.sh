#!/usr/bin/env bash
# wine-arch.sh
#
# Chooses the Windows build whose suites run under Wine on this machine and prints one line:
# the route (`win32` or `win64`), then why. Some kernels refuse every 32-bit (i386) Linux
# program, so 32-bit Wine cannot start at all; there the suites run on the 64-bit build
# under 64-bit Wine. SETUP_WINE_ARCH=win32|win64 forces a route.
set -euo pipefail

case "${SETUP_WINE_ARCH:-}" in
  win32 | win64)
    echo "$SETUP_WINE_ARCH (forced by SETUP_WINE_ARCH)"
    exit 0
    ;;
  "") ;;
  *)
    echo "wine-arch: SETUP_WINE_ARCH must be win32 or win64, not '$SETUP_WINE_ARCH'" >&2
    exit 3
    ;;
esac

# The smallest i386 Linux program: one loadable segment whose code is exit(42) through
# int 0x80. Only a machine that runs i386 programs gets 42 back.
probe=$(mktemp "${TMPDIR:-/tmp}/i386-probe.XXXXXX")
trap 'rm -f "$probe"' EXIT
{
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'  # 32-bit, little-endian
  printf '\x02\x00\x03\x00\x01\x00\x00\x00'                          # executable, i386
  printf '\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00'          # entry, program headers
  printf '\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'
  printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'  # PT_LOAD at 0x8048000
  printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'  # 96 bytes, r-x
  printf '\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80'          # mov eax,1; mov ebx,42; int 0x80
} >"$probe"
chmod +x "$probe"
rc=0
"$probe" 2>/dev/null || rc=$?
if [ $rc -eq 42 ]; then
  echo "win32 (this machine runs i386 programs)"
else
  echo "win64 (this machine cannot run i386 programs)"
fi
