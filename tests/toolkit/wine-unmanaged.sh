#!/usr/bin/env bash
# A prefix hook for scripts/wine-run.sh (WINE_RUN_PREFIX_HOOK): Wine draws the window frames
# itself instead of leaving them to a window manager. There is none on the virtual display,
# and Wine would otherwise wait 2 s for one at every window it hides; the frames it draws
# also put the captions into the screenshots.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
