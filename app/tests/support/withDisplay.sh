#!/usr/bin/env bash
# Runs a test program with an X display: the caller's when there is one,
# otherwise a private Xvfb started for this run alone. A first argument
# --own-display asks for the private Xvfb even under a display (tests whose
# window must keep the focus). Listing the tests of a program needs no display.
# No session bus is started: the caller's is used, if it has one.
set -euo pipefail

own_display=0
if [ "${1:-}" = --own-display ]; then
  own_display=1
  shift
fi

# A session bus address, the caller's or one where no bus listens. Without
# one, libdbus starts a bus on the first connection (Qt's tray check at
# launch): it forks the test program from its D-Bus thread to run
# dbus-launch, while the reader and motion threads run. In the sanitizer
# build the forked child can spin for good on an allocator lock that another
# thread held at the fork (that allocator is not fork-safe), and the
# program's main thread then waits for the bus forever. With the address set
# the connection fails at once, as the autolaunch does where dbus-launch is
# missing, but forks nothing.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/dev/null/no-session-bus}"

if [[ " $* " == *" --gtest_list_tests "* ]]; then
  exec "$@"
fi
if [ -n "${DISPLAY:-}" ] && [ "$own_display" != 1 ]; then
  exec "$@"
fi

# -displayfd lets the server pick a free display number itself, so parallel
# runs never race for one.
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo_dir/display" 2>/dev/null &
server=$!
read -r number <"$fifo_dir/display"
status=0
DISPLAY=":$number" "$@" || status=$?
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
exit "$status"
