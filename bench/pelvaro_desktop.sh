#!/usr/bin/env bash
# What the installed program costs on a desktop, as a user's system measures
# it: `pelvaro` is installed from a build folder into a scratch prefix and
# started on a private X server (Xvfb) under a window manager (openbox), with
# its settings window open as it opens at launch. Per button mode the program
# is started anew on a settings file that holds that mode (as a user who
# picked the mode and started the program again), plays the simulated
# presenter (`--simulate`: a figure of eight with a hot-button click, a
# hot-button hold and a pointer-button hold every eight seconds), and after
# it has settled its CPU time (utime + stime of /proc/PID/stat, every thread
# counted) and resident memory (/proc/PID/status) are read over a fixed time.
# "idle" is the program without a receiver: the settings window on its empty
# page, the reader looking for a receiver.
#
#   bench/pelvaro_desktop.sh [--build DIR] [--seconds N] [--settle N]
#                            [--modes "idle blackout cursor magnifier"]
#                            [--perf DIR] [--keep DIR] [--threads FILE]
#
#   --build DIR    build folder holding the built program (default: build/release)
#   --seconds N    length of each mode's measurement (default: 64, eight laps
#                  of the simulated presenter)
#   --settle N     seconds from the start to the measurement (default: 6: the
#                  launch and the presenter's rest before its first lap)
#   --modes LIST   the modes to measure, in that order
#   --perf DIR     also record each mode's measurement with `perf record -g`
#                  into DIR/<mode>.perf.data
#   --keep DIR     keep the installation, settings and logs in this new or
#                  empty folder (default: a scratch folder, removed at the
#                  end); the recorded pointer events go to
#                  DIR/cursor/pointer-events.txt
#   --recorder P   the pointer recorder (default: the build folder's
#                  bench/pelvaro_pointer_record; wake_latency and
#                  thread_switches are taken from the same folder), for
#                  measuring a build that has none
#   --threads FILE also write each thread's voluntary and involuntary
#                  switches per second, per mode and per stretch (no button
#                  held, hot button held, pointer button held), to FILE
#                  (bench/thread_switches.cpp); the program then runs with
#                  its timing trace, which tells the button times
#
# Prints "name: value" lines: per mode cpu_percent_<mode> (CPU time over wall
# time, percent of one core), rss_mb_<mode> (the largest resident memory
# during the measurement: the kernel's high-water mark, set back at its
# start) and rss_peak_mb_<mode> (the high-water mark since the launch), then
# rss_mb (the largest of the modes); per mode wakeups_per_s_<mode> (the
# voluntary and involuntary context switches of all the program's threads
# per second, from /proc/PID/task/*/status, read every half second so that a
# thread that ends is counted up to its last reading) and
# main_wakeups_per_s_<mode> (those of the main thread alone); in cursor mode
# pointer_gaps_over_20ms_per_min and pointer_longest_gap_ms: the gaps between
# the pointer's moves as the X server time-stamped them, inside stretches of
# motion (bench/pelvaro_pointer_record.cpp says which), and beside them how
# late a thread that sleeps between reports woke meanwhile on the same cores
# (wake_late_over_3ms_per_min, wake_late_over_15ms_per_min, wake_latest_ms;
# bench/wake_latency.cpp): the machine's floor under the gaps. Nothing is
# judged: the figures are the result. The wake-ups depend less on the machine
# than the CPU share does.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
seconds=64
settle=6
modes="idle blackout cursor magnifier"
perf_dir=""
keep=""
recorder_program=""
threads_file=""
usage="usage: $0 [--build DIR] [--seconds N] [--settle N] [--modes LIST] [--perf DIR] [--keep DIR] [--recorder PROGRAM] [--threads FILE]"
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --modes) modes=$2; shift 2 ;;
    --perf) perf_dir=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --recorder) recorder_program=$2; shift 2 ;;
    --threads) threads_file=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

# The button modes as the settings file stores them.
declare -A button_setting=([blackout]=0 [cursor]=2 [magnifier]=4)
for mode in $modes; do
  if [ "$mode" != idle ] && [ -z "${button_setting[$mode]:-}" ]; then
    echo "unknown mode $mode (idle, blackout, cursor, magnifier)" >&2
    exit 2
  fi
done
[ -n "$recorder_program" ] || recorder_program=$build/bench/pelvaro_pointer_record
if [[ " $modes " == *" cursor "* ]] && [ ! -x "$recorder_program" ]; then
  echo "the pointer recorder $recorder_program is missing (build the target pelvaro_pointer_record)" >&2
  exit 1
fi
recorder_program=$(cd "$(dirname "$recorder_program")" && pwd)/$(basename "$recorder_program")
wake_program=$(dirname "$recorder_program")/wake_latency
if [[ " $modes " == *" cursor "* ]] && [ ! -x "$wake_program" ]; then
  echo "$wake_program is missing (build the target wake_latency)" >&2
  exit 1
fi
switches_program=$(dirname "$recorder_program")/thread_switches
if [ -n "$threads_file" ]; then
  [ -x "$switches_program" ] || { echo "$switches_program is missing (build the target thread_switches)" >&2; exit 1; }
  : >"$threads_file"
  threads_file=$(cd "$(dirname "$threads_file")" && pwd)/$(basename "$threads_file")
fi
if [ -n "$perf_dir" ]; then
  command -v perf >/dev/null || { echo "perf is missing (Debian package linux-perf)" >&2; exit 1; }
  mkdir -p "$perf_dir"
  perf_dir=$(cd "$perf_dir" && pwd)
fi

. bench/programDesktop.sh

ticks_per_second=$(getconf CLK_TCK)

# utime + stime of the process in clock ticks (all its threads, those that
# ended included). The program's name may hold spaces: fields are counted
# after its closing parenthesis.
cpu_ticks() {
  local stat rest
  stat=$(<"/proc/$1/stat")
  rest=${stat##*) }
  read -ra fields <<<"$rest"
  echo $((fields[11] + fields[12]))
}

# Voluntary + involuntary context switches of each thread of the process:
# "<thread id> <switches>" lines. A thread that ends between the listing and
# the reading is left out.
switches_by_thread() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '
      $1 == "voluntary_ctxt_switches:" || $1 == "nonvoluntary_ctxt_switches:" { sum += $2; seen++ }
      END { if (seen == 2) print tid, sum }' "$task/status" 2>/dev/null || true
  done
}

# Takes a reading of every thread's switches into `switches_last` (the first
# reading of a thread also into `switches_first`; a thread that starts
# during the measurement counts from 0).
declare -A switches_first switches_last
read_switches() {
  local pid=$1 initial=$2 tid count
  while read -r tid count; do
    if [ -z "${switches_first[$tid]:-}" ]; then
      if [ "$initial" = 1 ]; then switches_first[$tid]=$count; else switches_first[$tid]=0; fi
    fi
    switches_last[$tid]=$count
  done < <(switches_by_thread "$pid")
}

# The settings file of a user who chose this button mode: written by the
# program itself at its first start, then the mode put in.
settings_for() {
  local home=$1 mode=$2 file
  file=$home/data/Pelvaro/DeviceSetting.plist
  [ -f "$file" ] || return 0
  sed -i -E "/<key>button_setting<\/key>/{n;s|<integer>[0-9]+</integer>|<integer>${button_setting[$mode]}</integer>|}" "$file"
  # Not grep -q: leaving at the first match could kill the first grep with
  # SIGPIPE, which pipefail reports as a failure.
  grep -A1 '<key>button_setting</key>' "$file" | grep "<integer>${button_setting[$mode]}</integer>" >/dev/null || {
    echo "the settings file holds no button mode to set: $file" >&2
    exit 1
  }
}

# The settings file every mode starts from: the program's own, from a first
# start that is not measured.
first=$out/first
start_program "$first"
for _ in $(seq 100); do
  [ -f "$first/data/Pelvaro/DeviceSetting.plist" ] && window_shown && break
  sleep 0.1
done
stop_program "$pid"
[ -f "$first/data/Pelvaro/DeviceSetting.plist" ] || {
  echo "pelvaro wrote no settings file:" >&2
  cat "$first/pelvaro.log" >&2
  exit 1
}

declare -A cpu rss peak wakeups main_wakeups gaps longest_gap wake
for mode in $modes; do
  home=$out/$mode
  rm -rf "$home"
  mkdir -p "$home/data"
  cp -r "$first/data/Pelvaro" "$home/data/"
  arguments=()
  if [ "$mode" != idle ]; then
    settings_for "$home" "$mode"
    arguments=(--simulate)
  fi
  if [ -n "$threads_file" ]; then
    PELVARO_TIMING_TRACE=$home/timing-trace.txt start_program "$home" "${arguments[@]}"
  else
    start_program "$home" "${arguments[@]}"
  fi
  sleep "$settle"
  window_shown || {
    echo "pelvaro shows no settings window in mode $mode:" >&2
    cat "$home/pelvaro.log" >&2
    exit 1
  }
  peak_before_kb=$(status_kb "$pid" VmHWM)
  # Sets the high-water mark back to the resident size now.
  echo 5 >"/proc/$pid/clear_refs"
  recorder=""
  if [ -n "$perf_dir" ]; then
    perf record -e cpu-clock -F 999 --call-graph dwarf,16384 -p "$pid" -o "$perf_dir/$mode.perf.data" -- sleep "$seconds" >"$home/perf.log" 2>&1 &
    recorder=$!
  fi
  recording=""
  if [ "$mode" = cursor ]; then
    DISPLAY=$DISPLAY "$recorder_program" --events "$home/pointer-events.txt" >"$home/pointer-record.txt" 2>"$home/pointer-record.log" &
    recording=$!
    started+=("$recording")
    for _ in $(seq 100); do
      grep -q ready "$home/pointer-record.log" 2>/dev/null && break
      sleep 0.05
    done
    grep -q ready "$home/pointer-record.log" || { echo "the pointer recorder did not start:" >&2; cat "$home/pointer-record.log" >&2; exit 1; }
    "$wake_program" >"$home/wake-latency.txt" 2>&1 &
    sleeping=$!
    started+=("$sleeping")
  fi
  sampling=""
  if [ -n "$threads_file" ]; then
    "$switches_program" sample --pid "$pid" --out "$home/thread-switches.txt" &
    sampling=$!
    started+=("$sampling")
  fi
  switches_first=()
  switches_last=()
  read_switches "$pid" 1
  start_ticks=$(cpu_ticks "$pid")
  start_ns=$(now_ns)
  largest_kb=0
  end_ns=$((start_ns + $(awk -v s="$seconds" 'BEGIN { printf "%.0f", s * 1e9 }')))
  while (($(now_ns) < end_ns)); do
    kb=$(status_kb "$pid" VmRSS)
    ((kb > largest_kb)) && largest_kb=$kb
    read_switches "$pid" 0
    left_ms=$(((end_ns - $(now_ns)) / 1000000))
    ((left_ms > 0)) || break
    ((left_ms < 500)) || left_ms=500
    sleep "$(awk -v ms="$left_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  done
  end_ticks=$(cpu_ticks "$pid")
  read_switches "$pid" 0
  stop_ns=$(now_ns)
  if [ -n "$recording" ]; then
    kill -TERM "$sleeping" 2>/dev/null || true
    wait "$sleeping" || { echo "wake_latency failed:" >&2; cat "$home/wake-latency.txt" >&2; exit 1; }
    for figure in wake_late_over_3ms_per_min wake_late_over_15ms_per_min wake_latest_ms; do
      wake[$figure]=$(awk -v name="$figure:" '$1 == name { print $2 }' "$home/wake-latency.txt")
    done
    kill -TERM "$recording" 2>/dev/null || true
    wait "$recording" || { echo "the pointer recorder failed:" >&2; cat "$home/pointer-record.log" >&2; exit 1; }
    gaps[$mode]=$(awk '$1 == "pointer_gaps_over_20ms_per_min:" { print $2 }' "$home/pointer-record.txt")
    longest_gap[$mode]=$(awk '$1 == "pointer_longest_gap_ms:" { print $2 }' "$home/pointer-record.txt")
  fi
  all_switches=0
  for tid in "${!switches_last[@]}"; do
    all_switches=$((all_switches + switches_last[$tid] - switches_first[$tid]))
  done
  main_switches=$((${switches_last[$pid]:-0} - ${switches_first[$pid]:-0}))
  kb=$(status_kb "$pid" VmHWM)
  ((kb > largest_kb)) && largest_kb=$kb
  [ -z "$recorder" ] || wait "$recorder" || true
  if [ -n "$sampling" ]; then
    kill -TERM "$sampling" 2>/dev/null || true
    wait "$sampling" || { echo "thread_switches failed" >&2; exit 1; }
  fi
  kill -0 "$pid" 2>/dev/null || {
    echo "pelvaro ended during mode $mode:" >&2
    cat "$home/pelvaro.log" >&2
    exit 1
  }
  stop_program "$pid"
  if [ -n "$sampling" ]; then
    "$switches_program" table --pid "$pid" --samples "$home/thread-switches.txt" \
      --trace "$home/timing-trace.txt" --label "$mode" >>"$threads_file"
  fi
  cpu[$mode]=$(awk -v t=$((end_ticks - start_ticks)) -v hz="$ticks_per_second" -v ns=$((stop_ns - start_ns)) \
    'BEGIN { printf "%.2f", 100 * (t / hz) / (ns / 1e9) }')
  rss[$mode]=$(awk -v kb="$largest_kb" 'BEGIN { printf "%.1f", kb / 1024 }')
  wakeups[$mode]=$(awk -v n="$all_switches" -v ns=$((stop_ns - start_ns)) 'BEGIN { printf "%.1f", n / (ns / 1e9) }')
  main_wakeups[$mode]=$(awk -v n="$main_switches" -v ns=$((stop_ns - start_ns)) 'BEGIN { printf "%.1f", n / (ns / 1e9) }')
  peak_kb=$((peak_before_kb > largest_kb ? peak_before_kb : largest_kb))
  peak[$mode]=$(awk -v kb="$peak_kb" 'BEGIN { printf "%.1f", kb / 1024 }')
done

largest=0
for mode in $modes; do
  echo "cpu_percent_$mode: ${cpu[$mode]}"
done
for mode in $modes; do
  echo "rss_mb_$mode: ${rss[$mode]}"
  largest=$(awk -v a="$largest" -v b="${rss[$mode]}" 'BEGIN { print (b > a ? b : a) }')
done
for mode in $modes; do
  echo "rss_peak_mb_$mode: ${peak[$mode]}"
done
awk -v mb="$largest" 'BEGIN { printf "rss_mb: %.1f\n", mb }'
for mode in $modes; do
  echo "wakeups_per_s_$mode: ${wakeups[$mode]}"
done
for mode in $modes; do
  echo "main_wakeups_per_s_$mode: ${main_wakeups[$mode]}"
done
if [ -n "${gaps[cursor]:-}" ]; then
  echo "pointer_gaps_over_20ms_per_min: ${gaps[cursor]}"
  echo "pointer_longest_gap_ms: ${longest_gap[cursor]}"
  for figure in wake_late_over_3ms_per_min wake_late_over_15ms_per_min wake_latest_ms; do
    echo "$figure: ${wake[$figure]}"
  done
fi
