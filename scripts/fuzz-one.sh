#!/usr/bin/env bash
# Runs one fuzz target of the sanitizer build on its seeds:
#   fuzz-one.sh <scratch dir> <program> <seed dir> <largest input> <seconds>
# New inputs and a crash reproducer go to <scratch dir>/<target>/; the seeds
# stay as committed. A crash, a leak or an allocation over 64 MB fails. The
# output is printed in one piece at the end, so that targets run side by side
# do not mix their lines.
set -euo pipefail
scratch=$1 program=$2 seeds=$3 max_len=$4 seconds=$5
name=$(basename "$program")
mkdir -p "$scratch/$name/corpus"
status=0
"build/sanitize/$program" -max_total_time="$seconds" -max_len="$max_len" -malloc_limit_mb=64 \
  -print_final_stats=1 -artifact_prefix="$scratch/$name/" "$scratch/$name/corpus" "$seeds" \
  > "$scratch/$name/log" 2>&1 || status=$?
echo "-- $name: $seconds s, inputs up to $max_len bytes, status $status"
cat "$scratch/$name/log"
exit "$status"
