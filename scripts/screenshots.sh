#!/usr/bin/env bash
# Draws a picture of every settings page and overlay of Pelvaro: the
# no-receiver page, the four tabs with the simulated presenter, the pointer
# style page's reset question, the tutorial, and the pointer overlay, the
# magnifier glass and the magnified capture over a test pattern. One PNG each
# goes into docs/screenshots/ for English, docs/screenshots/<lang>/ for
# another language of the program's table (or the folder given with --out
# DIR).
#
#   bash scripts/screenshots.sh [--lang en|de] [--out DIR]
#
# The driver (pelvaro_screenshots, built here unless PELVARO_SCREENSHOTS_DRIVER
# names one) runs under its own Xvfb, in the language asked for (English by
# default), on settings that start from their defaults in a temporary
# folder. It fails, after writing every picture, when a text of a window
# does not fit its label, and names that text.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: bash scripts/screenshots.sh [--lang en|de] [--out DIR]"
out=
lang=en
while [ $# -gt 0 ]; do
  case "$1" in
    --out)
      [ $# -ge 2 ] || { echo "screenshots.sh: --out needs a folder" >&2; exit 2; }
      out=$2
      shift 2
      ;;
    --lang)
      [ $# -ge 2 ] || { echo "screenshots.sh: --lang needs a language" >&2; exit 2; }
      lang=$2
      shift 2
      ;;
    *)
      echo "$usage" >&2
      exit 2
      ;;
  esac
done
# The languages are the columns of the table's first line, "_id,en,de".
languages=$(head -n 1 app/src/localisation/LocalizedString.csv | tr -d '\r' | cut -d, -f2- | tr , ' ')
case " $languages " in
  *" $lang "*) ;;
  *)
    echo "screenshots.sh: no language \"$lang\"; the program has: $languages" >&2
    exit 2
    ;;
esac
if [ -z "$out" ]; then
  out=docs/screenshots
  [ "$lang" = en ] || out=docs/screenshots/$lang
fi

driver=${PELVARO_SCREENSHOTS_DRIVER:-}
if [ -z "$driver" ]; then
  # The main command's build folder: the driver needs no test.
  source scripts/compiler-cache.sh
  cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DKINEMORA_BUILD_TESTS=OFF -DKINEMORA_BUILD_BENCH=OFF \
    "${compiler_cache_args[@]}" >/dev/null
  cmake --build build/run -j "$(nproc)" --target pelvaro_screenshots
  driver=$PWD/build/run/app/screenshots/pelvaro_screenshots
fi

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"
env -u WAYLAND_DISPLAY XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$data" QT_QPA_PLATFORM=xcb \
  LC_ALL=C.UTF-8 LANGUAGE="$lang" \
  xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$driver" "$out"
echo "Screenshots written to $out"
