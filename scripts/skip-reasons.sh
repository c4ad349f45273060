#!/usr/bin/env bash
# Prints why each test of the last ctest run in build folder $1 was skipped:
# ctest shows only "Skipped", the reason stands in its log.
#   bash scripts/skip-reasons.sh build/release
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
# GoogleTest writes "<file>:<line>: Skipped" and the reason on the next line.
awk '/^[0-9]+\/[0-9]+ Test: /{name=$3}
     /: Skipped$/{reason=""; getline reason; print "Skipped " name ": " reason}' "$log"
