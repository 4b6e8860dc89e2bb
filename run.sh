#!/usr/bin/env bash
# Builds the program and starts it in a site folder: the one given as the argument, or else the
# demo site under ~/.local/share/roadwork/demo, which tools/mksite --demo makes the first time.
#   ./run.sh            the demo site
#   ./run.sh FOLDER     a site folder (the folder that holds control.mem)
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
site="${1:-}"

# What would stop the start is told before the build.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to show the program on (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Run it from a desktop session, or set QT_QPA_PLATFORM (for example offscreen or vnc)." >&2
  exit 1
fi
if [ -n "$site" ] && [ ! -d "$site" ]; then
  echo "run.sh: $site is not a folder" >&2
  exit 1
fi

source scripts/deps.sh
roadwork_install_deps
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

program="$root/build/default/src/app/roadwork"
mksite="$root/build/default/tools/mksite"
if [ -z "$site" ]; then
  site="${XDG_DATA_HOME:-$HOME/.local/share}/roadwork/demo"
  if [ ! -e "$site/control.mem" ]; then
    if [ -x "$mksite" ]; then
      "$mksite" --demo "$site"
      echo "run.sh: made the demo site in $site"
    else
      echo "tools/mksite is not built; it would make the demo site with: mksite --demo $site"
      echo "Start the program in a site folder with: ./run.sh FOLDER"
      exit 0
    fi
  fi
fi
cd "$site"
exec "$program"
