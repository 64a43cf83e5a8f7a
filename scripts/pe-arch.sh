#!/usr/bin/env bash
# pe-arch.sh FILE...
#
# Prints, for each Windows program given, the Windows it is built for: `win32` (PE32, i386)
# or `win64` (PE32+, x86_64). Exits 1 when a file is neither, naming it on stderr.
set -uo pipefail

# A little-endian number of $3 bytes at offset $2 of file $1, in hexadecimal.
field() { od -An --endian=little -t "x$3" -j "$2" -N "$3" "$1" 2>/dev/null | tr -d ' \n'; }

status=0
for file in "$@"; do
  arch=""
  if [ "$(head -c 2 "$file" 2>/dev/null)" = MZ ]; then
    header=$((16#$(field "$file" 60 4)))
    # The PE signature, the machine of the file header and the magic of the optional header.
    case "$(field "$file" "$header" 4) $(field "$file" $((header + 4)) 2) $(field "$file" $((header + 24)) 2)" in
      "00004550 014c 010b") arch=win32 ;;
      "00004550 8664 020b") arch=win64 ;;
    esac
  fi
  if [ -n "$arch" ]; then
    echo "$arch"
  else
    echo "pe-arch: $file is neither a 32-bit (i386) nor a 64-bit (x86_64) Windows program" >&2
    status=1
  fi
done
exit $status
