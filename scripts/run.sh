#!/usr/bin/env bash
# Builds the engine libraries and the program (no test, no benchmark) in
# build/run, installs them into ./install and starts Pelvaro (at once when
# nothing changed since the last build and install), passing
# the arguments on (bash scripts/run.sh --simulate plays a simulated
# presenter). On a machine without an X display it runs the program under
# Xvfb for a few seconds, saves a screenshot of that screen into
# build/screenshots/, says where, stops the program with SIGTERM and exits 0.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

program="$PWD/install/bin/pelvaro"
grabber="$PWD/build/run/app/screenshots/pelvaro_screenshots"
# Made when a build and install began, kept once both succeeded: when no file
# of the clone (but for the build and install folders) changed since, the
# installed program is that of these sources and starts at once.
stamp=build/run/installed.stamp
changed() {
  find . -mindepth 1 \( -path ./build -o -path ./install -o -path ./.git \) -prune -o -newer "$stamp" -print -quit
}
if [ -f "$stamp" ] && [ -x "$program" ] && [ -x "$grabber" ] && [ -z "$(changed)" ]; then
  echo "Up to date: $program"
else
  source scripts/compiler-cache.sh
  jobs=$(nproc)
  mkdir -p build/run
  rm -f "$stamp"
  touch "$stamp.new"
  cmake -S . -B build/run $(generator_args build/run) -DCMAKE_BUILD_TYPE=Release -DKINEMORA_BUILD_TESTS=OFF -DKINEMORA_BUILD_BENCH=OFF \
    "${compiler_cache_args[@]}"
  # The screenshot grabber serves the display-less branch below.
  cmake --build build/run -j "$jobs" --target pelvaro pelvaro_screenshots
  cmake --install build/run --prefix "$PWD/install"
  mv "$stamp.new" "$stamp"
fi

"$program" --version
if [ -n "${DISPLAY:-}" ]; then
  exec "$program" "$@"
fi

# One screenshot per set of arguments: run.png, run-simulate.png, ...
name=run
for argument in "$@"; do
  name="$name-$(printf '%s' "$argument" | tr -c 'A-Za-z0-9' '-' | sed 's/^-*//')"
done
mkdir -p build/screenshots
screenshot="$PWD/build/screenshots/$name.png"
seconds=5

echo "No X display: running Pelvaro under Xvfb for $seconds seconds"
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  program=$1 grabber=$2 screenshot=$3 seconds=$4
  shift 4
  "$program" "$@" & pid=$!
  sleep "$seconds"
  "$grabber" --grab-screen "$screenshot"
  kill -TERM "$pid"
  wait "$pid"
' run "$program" "$grabber" "$screenshot" "$seconds" "$@"
echo "Pelvaro stopped cleanly; the screen after $seconds seconds: $screenshot"
