#!/usr/bin/env bash
# Instructions per sample of the engine's roads, counted by callgrind over the
# bench trace (bench_road_instructions): the main road (SensorFusion on raw
# counts), the mobile road (vnx_Mobile_*) and the whole desktop chain
# (vnx_Device_sendInput and vnx_Domain_process on the desktop client's
# device), and that chain beyond fusion; then the main and the mobile road on
# the device lying still (still_main_road, still_mobile_road). Only the per-sample calls are
# counted: the set-up, the trace and the first sample are not. The counts do
# not depend on the machine's load.
#
#   bench/instructions.sh [--build DIR] [--samples N] [--table ROWS] [--keep DIR]
#
#   --build DIR   build directory holding bench/bench_road_instructions
#                 (default: build/release)
#   --samples N   samples per road after the first (default: the whole trace)
#   --table ROWS  also print callgrind's per-function table of each road,
#                 the ROWS largest by inclusive and by own instructions
#   --keep DIR    keep the callgrind files there (default: a scratch folder)
#
# Prints "name: value" lines, for each road <road>_instructions_per_sample,
# <road>_allocations_per_sample and <road>_failed_calls, then
# beyond_fusion_instructions_per_sample, then the still roads' lines.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
samples=()
table_rows=0
keep=""
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --samples) samples=(--samples "$2"); shift 2 ;;
    --table) table_rows=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--samples N] [--table ROWS] [--keep DIR]" >&2; exit 2 ;;
  esac
done

program=$build/bench/bench_road_instructions
if [ ! -x "$program" ]; then
  echo "$program is missing: cmake --build $build --target bench_road_instructions" >&2
  exit 1
fi
command -v valgrind >/dev/null || { echo "valgrind is missing (Debian package valgrind)" >&2; exit 1; }

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  out=$keep
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

declare -A per_sample
# Counts one road and prints its lines (and its tables).
count_road() {
  local road=$1
  profile=$out/$road.callgrind
  figures=$(valgrind --tool=callgrind --callgrind-out-file="$profile" --toggle-collect='*measuredSteps*' \
    "$program" "$road" "${samples[@]}" 2>"$out/$road.log") || {
    cat "$out/$road.log" >&2
    exit 1
  }
  count=$(sed -n 's/^samples: //p' <<<"$figures")
  total=$(sed -n 's/^summary: //p' "$profile")
  per_sample[$road]=$(awk -v t="$total" -v n="$count" 'BEGIN { printf "%.0f", t / n }')
  echo "${road}_instructions_per_sample: ${per_sample[$road]}"
  echo "${road}_allocations_per_sample: $(sed -n 's/^allocations_per_sample: //p' <<<"$figures")"
  echo "${road}_failed_calls: $(sed -n 's/^failed_calls: //p' <<<"$figures")"
  if ((table_rows > 0)); then
    for order in inclusive self; do
      echo "# $road, $table_rows largest by $order instructions (whole run: $total over $count samples)"
      inclusive=no
      [ "$order" = inclusive ] && inclusive=yes
      # The rows after the function table's heading, without the frames
      # around the counted calls, each name without its object file and
      # argument list.
      callgrind_annotate --inclusive=$inclusive "$profile" |
        sed -n '/file:function/,$p' | sed '1,2d' |
        grep -v -e 'libc_start' -e '(below main)' -e 'ld-linux' -e '???:main ' |
        perl -pe 's/ \[[^\]]*\]$//; s/\?\?\?://; s/\(anonymous namespace\):://g;
                  s/(\((?:[^()]++|(?1))*\))( const)?\s*$/\n/' |
        sed -n "1,${table_rows}p"
    done
  fi
}

for road in main_road mobile_road desktop_chain; do
  count_road "$road"
done
echo "beyond_fusion_instructions_per_sample: $((per_sample[desktop_chain] - per_sample[main_road]))"
for road in still_main_road still_mobile_road; do
  count_road "$road"
done
