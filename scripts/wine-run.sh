#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGS...]
# wine-run.sh --script SCRIPT [ARGS...]
# wine-run.sh --make-template DIR
#
# Runs a Windows program under Wine in a private, throw-away prefix on a virtual X display
# of its own, and passes the program's exit code through (124 when the time limit was
# reached). With --script it runs a bash script instead, in the same prepared prefix, with
# WINE naming the prefix's Wine (in the run's locale), so that one scenario can run several
# Windows programs in one prefix and look at its files in between ("$WINE" prog.exe ARGS;
# the prefix's drive C: is "$WINEPREFIX/drive_c"); the script's exit code is passed
# through; WINE_RUN_PRIVATE_MOUNTS=1 tells the script that it runs in a mount namespace of
# its own (see below). On every way out it ends the Xvfb and the wineserver that it
# started, by their process ids, and every Wine process of its prefix, so parallel runs
# never disturb each other and nothing outlives the run holding its output open.
#
# The prefix is of the program's own architecture: a 32-bit program (PE32, i386) runs in a
# 32-bit prefix under 32-bit Wine, a 64-bit one (PE32+, x86_64) in a 64-bit prefix under
# 64-bit Wine, each with its own loader and wineserver.
#
# Environment:
#   WINE_RUN_ARCH      win32 or win64: the prefix's architecture when it cannot be read from
#                      the program (a template, a Wine program such as wineboot.exe);
#                      default: what scripts/wine-arch.sh chooses for this machine
#   WINE_RUN_LOCALE    the Unix locale that Wine takes its Windows locale and code pages from
#                      (default ru_RU.UTF-8: a Russian Windows, ANSI 1251, OEM 866, LCID
#                      0x419, as the product's users have; C.UTF-8 gives a Western one, 1252,
#                      437, 0x409). It is set as LC_ALL for Wine's processes only, and must
#                      be a generated UTF-8 locale: Wine maps file names through it, and
#                      reads the code pages from LANG only when the C library knows the
#                      locale (scripts/deps.sh generates ru_RU.UTF-8).
#   WINE_RUN_TIMEOUT   seconds before the program is stopped (default 300)
#   WINE_RUN_TEMPLATE  a prefix made earlier by `wine-run.sh --make-template DIR`; copying it
#                      saves the 10-15 s that booting a fresh prefix takes. A template of the
#                      other architecture is passed over.
#   WINE_RUN_KEEP      a folder where the prefix is left for inspection instead of deleted
#   WINE_RUN_SHOT      a PNG path: a screenshot of the display is taken there when the
#                      program ends or times out (for test artifacts)
#   WINE_RUN_PREFIX_HOOK a command run before the program starts, with WINEPREFIX set and WINE
#                      naming the prefix's Wine (in the run's locale): `"$WINE" reg add ...`
#   WINE_RUN_DPI       the system's DPI for the run (Wine's LogPixels): 96 (the default), 120,
#                      144, 192 for a screen at 100, 125, 150, 200 % scaling
#   WINE_RUN_SCREEN    the virtual screen's size, WIDTHxHEIGHT (default 1024x768; windows at
#                      192 DPI need a larger one, such as 2048x1536)
#
# Every prefix is prepared once (a template carries it to its copies):
# - Wine draws the window frames itself (X11 driver "Managed"=N): the virtual display has no
#   window manager, and Wine would otherwise wait 2 s for one each time it hides a window;
#   the frames it draws also put the captions into screenshots;
# - Windows' usual fonts are there, so that windows are drawn as on Windows: Wine's own
#   fonts (MS Sans Serif, Tahoma, Marlett for the caption buttons; package fonts-wine) are
#   linked into the prefix's Fonts folder, where Wine finds them (Debian's Wine 8 looks for
#   them under a path that its file layer refuses), and Arial, Times New Roman and Courier
#   New are replaced by the metric-compatible Liberation fonts (fonts-liberation).
#   Microsoft Sans Serif (the TrueType MS Sans Serif, which programs take at sizes the raster
#   font lacks) is replaced by Wine's Tahoma: Wine 8 crashes laying out Liberation Sans text
#   in a multi-line edit field at some sizes (in its OpenType mark positioning).
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: wine-run.sh PROGRAM [ARGS...]" >&2; exit 3; }

# Stage 1: a virtual display of our own. Xvfb picks a free number and writes it to the pipe;
# two servers starting at the same moment can collide on a number, so a failed start is
# tried again. The display server lives outside the process namespace below, because X's
# lock files name their owner by process id, which another namespace would misread.
if [ -z "${WINE_RUN_DISPLAY:-}" ]; then
  xwork=$(mktemp -d "${TMPDIR:-/tmp}/wine-run-x.XXXXXX")
  xvfb_pid=""
  trap '[ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }; rm -rf "$xwork"' EXIT
  trap 'exit 130' INT TERM
  display=""
  for attempt in 1 2 3 4 5; do
    rm -f "$xwork/displayfd" && mkfifo "$xwork/displayfd"
    exec {dfd}<>"$xwork/displayfd"
    Xvfb -displayfd "$dfd" -screen 0 "${WINE_RUN_SCREEN:-1024x768}x24" -nolisten tcp \
      >"$xwork/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
      if read -r -t 0.1 display <&"$dfd"; then break; fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
    done
    exec {dfd}>&-
    [ -n "$display" ] && break
    kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
    sleep "0.$((RANDOM % 9 + 1))"
  done
  if [ -z "$display" ]; then
    echo "wine-run: Xvfb did not start: $(cat "$xwork/xvfb.log")" >&2
    exit 125
  fi
  export WINE_RUN_DISPLAY=:$display
  # Stage 2 runs, where the system allows it, in a process namespace of its own: when it
  # ends, the kernel ends every process that Wine started, whatever became of them. It has
  # a mount namespace of its own too (WINE_RUN_PRIVATE_MOUNTS=1): a script may mount a file
  # system there that nothing outside the run sees.
  if unshare --pid --fork --kill-child --mount-proc true 2>/dev/null; then
    WINE_RUN_PRIVATE_MOUNTS=1 unshare --pid --fork --kill-child --mount-proc "$0" "$@"
  else
    WINE_RUN_PRIVATE_MOUNTS="" "$0" "$@"
  fi
  exit $?
fi
export DISPLAY=$WINE_RUN_DISPLAY

timeout_s=${WINE_RUN_TIMEOUT:-300}
make_template=""
if [ "${1:-}" = "--make-template" ]; then
  make_template=${2:?usage: wine-run.sh --make-template DIR}
  set -- wineboot.exe -u
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
export WINEPREFIX=$work/prefix
server_pid=""
cleanup() {
  # wineserver saves the prefix's registry when it receives SIGTERM, then ends.
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$server_pid" 2>/dev/null
  fi
  # Wine's own processes of this prefix (services.exe, explorer.exe, ...) do not always end
  # with the server; they are found by the prefix in their environment. Twice, for one
  # that was still starting.
  for _ in 1 2; do
    local pids=()
    for env in /proc/[0-9]*/environ; do
      if { tr '\0' '\n' <"$env"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
        pid=${env#/proc/}; pids+=("${pid%/environ}")
      fi
    done
    [ ${#pids[@]} -gt 0 ] || break
    kill -9 "${pids[@]}" 2>/dev/null
    sleep 0.2
  done
  if [ -n "$make_template" ]; then
    # Only a prefix that booted replaces the template.
    [ -f "$work/prefix/system.reg" ] && rm -rf "$make_template" &&
      mkdir -p "$(dirname "$make_template")" && mv "$work/prefix" "$make_template"
  elif [ -n "${WINE_RUN_KEEP:-}" ] && [ -d "$work/prefix" ]; then
    rm -rf "$WINE_RUN_KEEP" && mv "$work/prefix" "$WINE_RUN_KEEP"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The architecture, and the loader and wineserver of that Wine. Debian keeps both Wines'
# binaries in /usr/lib/wine; its `wine` command always takes the 32-bit loader when that is
# installed, even where it cannot run.
here=$(cd "$(dirname "$0")" && pwd)
arch=${WINE_RUN_ARCH:-}
if [ -z "$arch" ] && [ -z "$make_template" ] && [ -f "$1" ]; then
  arch=$("$here/pe-arch.sh" "$1" 2>/dev/null) || arch=""
fi
if [ -z "$arch" ]; then
  read -r arch _ < <("$here/wine-arch.sh") || exit 125
fi
case "$arch" in
  win32) bits=32 loader_name=wine ;;
  win64) bits=64 loader_name=wine64 ;;
  *) echo "wine-run: WINE_RUN_ARCH must be win32 or win64, not '$arch'" >&2; exit 125 ;;
esac
loader=/usr/lib/wine/$loader_name
[ -x "$loader" ] || loader=$(command -v "$loader_name") ||
  { echo "wine-run: no $bits-bit Wine ($loader_name) is installed" >&2; exit 125; }
server=/usr/lib/wine/wineserver$bits
[ -x "$server" ] || server=wineserver
[ $bits = 64 ] && export WINELOADER=$loader
# Every Wine process of the run is started through this: the loader, in the locale.
export WINE_RUN_LOCALE=${WINE_RUN_LOCALE:-ru_RU.UTF-8}
if [ "$(LC_ALL=$WINE_RUN_LOCALE locale charmap 2>/dev/null)" != UTF-8 ]; then
  echo "wine-run: $WINE_RUN_LOCALE is not a UTF-8 locale of this machine, so Wine could not" \
    "map file names that are not ASCII (scripts/deps.sh generates ru_RU.UTF-8)" >&2
  exit 125
fi
wine=$work/wine
printf '#!/bin/sh\nLC_ALL=%q LANG=%q exec %q "$@"\n' "$WINE_RUN_LOCALE" "$WINE_RUN_LOCALE" "$loader" >"$wine"
chmod +x "$wine"

export WINEARCH=$arch
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
fresh=1
if [ -n "${WINE_RUN_TEMPLATE:-}" ] && [ -f "$WINE_RUN_TEMPLATE/system.reg" ]; then
  if grep -qx "#arch=$arch" "$WINE_RUN_TEMPLATE/system.reg"; then
    cp -a "$WINE_RUN_TEMPLATE" "$WINEPREFIX"
    fresh=0
  else
    echo "wine-run: $WINE_RUN_TEMPLATE is not a $arch prefix; booting a fresh one" >&2
  fi
fi
[ $fresh = 0 ] || mkdir -p "$WINEPREFIX"

# Our own wineserver, so that its process id is known and it can be ended precisely. Wine
# would start one of its own if the program started before this one listens, so wait for
# its socket (named after the prefix's device and inode).
"$server" -f -p >"$work/wineserver.log" 2>&1 &
server_pid=$!
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
for _ in $(seq 200); do
  compgen -G "/tmp/.wine-$(id -u)/$server_dir/socket" >/dev/null && break
  compgen -G "/tmp/wine-*/$server_dir/socket" >/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "wine-run: wineserver did not start: $(cat "$work/wineserver.log")" >&2; exit 125; }
  sleep 0.05
done

# The prefix's settings (see the header) and the run's DPI, in one registry import. The
# marker tells a prepared prefix (or a copy of a prepared template) from an older one.
prepared_marker=$WINEPREFIX/.wine-run-prepared-3
settings=$work/settings.reg
echo REGEDIT4 >"$settings"
if [ ! -f "$prepared_marker" ]; then
  cat >>"$settings" <<'REG'

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"
"Microsoft Sans Serif"="Tahoma"
REG
fi
if [ -n "${WINE_RUN_DPI:-}" ]; then
  printf '\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' \
    "$WINE_RUN_DPI" >>"$settings"
fi
if [ "$(wc -l <"$settings")" -gt 1 ]; then
  "$wine" reg import "Z:${settings//\//\\}" >/dev/null 2>&1 ||
    echo "wine-run: the prefix's settings could not be imported" >&2
fi
if [ ! -f "$prepared_marker" ]; then
  fonts=$WINEPREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  for font in /usr/share/wine/fonts/*; do
    [ -e "$font" ] && [ ! -e "$fonts/${font##*/}" ] && ln -s "$font" "$fonts/"
  done
  touch "$prepared_marker"
fi
if [ -n "${WINE_RUN_PREFIX_HOOK:-}" ]; then
  WINE=$wine bash -c "$WINE_RUN_PREFIX_HOOK"
fi

if [ "$1" = --script ]; then
  shift
  WINE=$wine timeout --kill-after=10 "$timeout_s" bash "$@"
else
  timeout --kill-after=10 "$timeout_s" "$wine" "$@"
fi
rc=$?
if [ -n "${WINE_RUN_SHOT:-}" ]; then
  import -display "$DISPLAY" -window root "$WINE_RUN_SHOT" 2>/dev/null || true
fi
[ $rc -eq 124 ] && echo "wine-run: $1 stopped after ${timeout_s} s" >&2
exit $rc
