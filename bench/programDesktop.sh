# The installed program on a private desktop, for the bench scripts that
# source this file: a scratch folder (kept in $keep when set), the program
# installed from the build folder $build there, a private X server of one
# 1920x1080 screen under a window manager (openbox), and the starts and
# stops of the program in user folders of its own. Only the processes
# started here are ended at exit, each by its own id, the last first.
#
# Needs: $build, $keep (may be empty). Sets: $out, $program, DISPLAY.

tools="Xvfb openbox xprop xwininfo"
. bench/scratchInstall.sh
started=()
finish() {
  local pid
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    pid=${started[i]}
    kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  [ -n "$keep" ] || rm -rf "$out"
}
trap finish EXIT

# The X server writes its display number once it listens.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$out/display" 2>"$out/xvfb.log" &
started+=($!)
for _ in $(seq 100); do
  [ -s "$out/display" ] && break
  sleep 0.1
done
[ -s "$out/display" ] || { echo "Xvfb did not start:" >&2; cat "$out/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$out/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

DISPLAY=$DISPLAY openbox --sm-disable >"$out/openbox.log" 2>&1 &
started+=($!)
# The window manager runs once it names itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || {
  echo "openbox did not start:" >&2
  cat "$out/openbox.log" >&2
  exit 1
}

now_ns() {
  date +%s%N
}

# A field of /proc/PID/status in kB.
status_kb() {
  awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status"
}

# Starts the program in a user's folders of its own; its process id is left
# in `pid`.
start_program() {
  local home=$1
  shift
  mkdir -p "$home/runtime" "$home/data" "$home/config" "$home/cache"
  chmod 700 "$home/runtime"
  HOME=$home XDG_RUNTIME_DIR=$home/runtime XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config \
    XDG_CACHE_HOME=$home/cache "$program" "$@" >>"$home/pelvaro.log" 2>&1 &
  pid=$!
  started+=("$pid")
}

# True while a window of the program is managed by the window manager and
# shown (the settings window: the overlays bypass the window manager).
window_shown() {
  local clients id class map
  clients=$(xprop -root _NET_CLIENT_LIST 2>/dev/null) || return 1
  for id in $(grep -o '0x[0-9a-f]*' <<<"$clients"); do
    class=$(xprop -id "$id" WM_CLASS 2>/dev/null) || continue
    map=$(xwininfo -id "$id" 2>/dev/null) || continue
    [[ $class == *'"pelvaro"'* && $map == *IsViewable* ]] && return 0
  done
  return 1
}

stop_program() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
