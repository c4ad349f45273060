#!/usr/bin/env bash
# The activity tracker over the real walks of the Oxford step counter data
# set (Creative Commons Attribution 4.0): the archive is extracted into the
# build folder once (never into the source tree), then bench_real_walks
# prints, per walk, the truth, the steps, the error and the share of walking
# frames, and the mean absolute error, for the phone and then the watch
# configuration; then the same tracker on fresh draws of the tests' body-motion
# generator (walks that must count, rides and stillness that must not).
#
#   bench/real_walks.sh [--build DIR] [--archive FILE] [--walks DIR] [-- PROGRAM_ARGS...]
#
#   --build DIR     build directory holding bench/bench_real_walks (default: build/release)
#   --archive FILE  the data set's archive (default: $KINEMORA_REAL_WALKS, else
#                   ../shared/data/real-walks/oxford-step-counter-optimisation.tar.xz
#                   beside the clone)
#   --walks DIR     an extracted folder of walks instead of the archive
#   PROGRAM_ARGS    passed to both runs (e.g. --rate 100 --frame 2 --window 3)
# Exits with 77 (a skip) when there is no archive.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
archive=${KINEMORA_REAL_WALKS:-../shared/data/real-walks/oxford-step-counter-optimisation.tar.xz}
walks=""
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --archive) archive=$2; shift 2 ;;
    --walks) walks=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [--build DIR] [--archive FILE] [--walks DIR] [-- PROGRAM_ARGS...]" >&2; exit 2 ;;
  esac
done

program=$build/bench/bench_real_walks
if [ ! -x "$program" ]; then
  echo "no $program: build the target bench_real_walks first" >&2
  exit 1
fi
if [ -z "$walks" ]; then
  if [ ! -f "$archive" ]; then
    echo "no archive $archive: give --archive or set KINEMORA_REAL_WALKS" >&2
    exit 77
  fi
  walks=$build/real-walks
  if [ ! -f "$walks/extracted" ] || [ "$archive" -nt "$walks/extracted" ]; then
    rm -rf "$walks"
    mkdir -p "$walks"
    tar -xJf "$archive" -C "$walks"
    touch "$walks/extracted"
  fi
fi

for device in phone watch; do
  "$program" --walks "$walks" --device "$device" "$@"
  echo
done
# Beside them, the cases no threshold was fitted to.
"$program" --generated "$@"
