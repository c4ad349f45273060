#!/usr/bin/env bash
# Starts the program, waits until it catches the signal (TERM by default, or
# the name given second; its handler shows in /proc), checks that it keeps
# running, sends the signal and expects a clean exit with status 0 that
# leaves no socket behind. Waiting for the handler keeps the check sound on a
# loaded machine, where start-up may take seconds.
set -uo pipefail
program=$1
signal=${2:-TERM}
number=$(kill -l "$signal") || exit 1

# A runtime folder of its own (a program already running for the same user
# elsewhere would otherwise take this one's start as a reopen request), and
# a settings folder of its own.
runtime=$(mktemp -d) || exit 1
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$runtime/data

# As a terminal starts it: a signal this shell was started ignoring (under
# nohup, say) is heard again.
env --default-signal="$signal" "$program" &
pid=$!

catches_signal() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask & (1 << (number - 1))) != 0 ))
}

for _ in $(seq 600); do
  catches_signal && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the program ended by itself with status $?" >&2
  exit 1
fi
if ! catches_signal; then
  echo "the program did not install its SIG$signal handler within a minute" >&2
  kill -KILL "$pid"
  exit 1
fi
kill -"$signal" "$pid"
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  echo "the program ended with status $status after SIG$signal" >&2
  exit "$status"
fi
if [ -e "$runtime/pelvaro.socket" ]; then
  echo "the socket stays after SIG$signal" >&2
  exit 1
fi
exit 0
