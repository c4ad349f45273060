#!/usr/bin/env bash
# What hostile settings folders cost the installed program at its start: per
# case a settings folder is crafted (a binary settings file inside the
# reader's bounds, and for one case a custom pointer image), `pelvaro` is
# started on it on a private X server (Xvfb) under a window manager
# (openbox), and once its settings window shows it is left for a while, then
# ended with SIGTERM, which closes the window and stores the settings.
#
#   bench/pelvaro_hostile_settings.sh [--build DIR] [--settle N]
#                                     [--cases "styles devices ..."] [--keep DIR]
#
#   --build DIR    build folder holding the built program (default: build/release)
#   --settle N     seconds the program runs after its window showed (default: 8)
#   --cases LIST   the cases to run (default: all)
#   --keep DIR     keep the folders and logs in this new or empty folder
#                  (default: a scratch folder)
#
# The cases, each with the user's own General record (button mode 3, pointer
# size 0) in its file:
#   plain      the user's settings and the built-in styles, nothing more
#   styles     60,000 pointer styles (2.4 MB)
#   devices    60,000 device records
#   amp_device 16 Ki "&" in a key of the General record the program does not
#              read (its XML form costs more to read than the reader allows)
#   amp_latest 16 Ki "&" as the version of "LatestAppVersion"
#   image      a 5,600 x 5,600 pixel PNG (about 130 KB) named by six styles
#
# Prints per case "name: value" lines: shown_s_<case> (start to the settings
# window shown), term_to_exit_s_<case> (SIGTERM to the program's end: it
# answers once its event loop runs, closes its window and stores the
# settings), rss_mb_<case> (resident memory at the end of the wait),
# rss_peak_mb_<case> (the kernel's high-water mark then), exit_<case> (the
# exit status after SIGTERM), stored_<case> (1 when the settings file holds
# the user's record afterwards, in the written XML form), unsaved_<case>
# (lines of the log saying a change could not be saved). Nothing is judged: the figures are the result.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
settle=8
known_cases="plain styles devices amp_device amp_latest image"
cases=$known_cases
keep=""
usage="usage: $0 [--build DIR] [--settle N] [--cases LIST] [--keep DIR]"
while (($#)); do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
for case in $cases; do
  # Each case's folder is made anew: a name from outside the list could
  # lead anywhere.
  [[ " $known_cases " == *" $case "* ]] || { echo "unknown case $case ($known_cases)" >&2; exit 2; }
done
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }

. bench/programDesktop.sh

# Writes the case's settings folder under $1/data/Pelvaro.
craft() {
  python3 - "$1/data/Pelvaro" "$2" <<'EOF'
import os, plistlib, struct, sys, zlib
folder, case = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)
general = {"_id": 1, "serial_id": "General", "button_setting": 3, "pointer_size": 0,
           "pointer_speed": 2, "present_desktop": 2, "pointer_style_id": 1}
styles = [{"_id": i, "tag": 0, "image_name": n} for i, n in
          enumerate(["pointer_red_dot", "pointer_green_dot", "pointer_blue_ring", "pointer_yellow_spot"], 1)]
styles.append({"_id": 5, "tag": 2, "image_name": "pointer_import_tile"})
root = {"Version": 1, "Device_Status": [general], "Pointer_Style": styles}
if case == "styles":
    styles += [{"_id": 100 + i, "tag": 0, "image_name": "pointer_red_dot"} for i in range(60000)]
elif case == "devices":
    root["Device_Status"] += [{"_id": 2 + i, "serial_id": "D%d" % i, "button_setting": 1} for i in range(60000)]
elif case == "amp_device":
    general["notes"] = "&" * 16384
elif case == "amp_latest":
    root["LatestAppVersion"] = {"Version": "&" * 16384}
elif case == "image":
    side = 5600
    raw = b"".join(b"\0" + b"\0" * (side * 4) for _ in range(side))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(os.path.join(folder, "huge.png"), "wb") as f:
        f.write(png)
    styles += [{"_id": 10 + i, "tag": 1, "image_name": "huge.png"} for i in range(6)]
    general["pointer_style_id"] = 10
with open(os.path.join(folder, "DeviceSetting.plist"), "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
EOF
}

# 1 when the settings file holds the General record with button mode 3 and
# pointer size 0 in the XML form the program writes.
stored() {
  python3 - "$1/data/Pelvaro/DeviceSetting.plist" <<'EOF'
import plistlib, sys
try:
    data = open(sys.argv[1], "rb").read()
    root = plistlib.loads(data)
    general = [d for d in root.get("Device_Status", []) if d.get("serial_id") == "General"][0]
    ok = data.startswith(b"<?xml") and general.get("button_setting") == 3 and general.get("pointer_size") == 0
except Exception:
    ok = False
print(1 if ok else 0)
EOF
}

for case in $cases; do
  home=$out/$case
  rm -rf "$home"
  craft "$home" "$case"
  begin=$(now_ns)
  start_program "$home"
  shown=""
  for _ in $(seq 1200); do
    if window_shown; then
      shown=$(( ($(now_ns) - begin) / 1000000 ))
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  sleep "$settle"
  rss_kb=$(status_kb "$pid" VmRSS 2>/dev/null || echo 0)
  peak_kb=$(status_kb "$pid" VmHWM 2>/dev/null || echo 0)
  term=$(now_ns)
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  ended=$(( ($(now_ns) - term) / 1000000 ))
  unset 'started[${#started[@]}-1]'
  if [ -n "$shown" ]; then
    printf 'shown_s_%s: %d.%03d\n' "$case" $((shown / 1000)) $((shown % 1000))
  else
    echo "shown_s_$case: never"
  fi
  printf 'term_to_exit_s_%s: %d.%03d\n' "$case" $((ended / 1000)) $((ended % 1000))
  echo "rss_mb_$case: $((rss_kb / 1024))"
  echo "rss_peak_mb_$case: $((peak_kb / 1024))"
  echo "exit_$case: $status"
  echo "stored_$case: $(stored "$home")"
  echo "unsaved_$case: $(grep -ci 'not saved\|cannot be saved\|cannot save' "$home/pelvaro.log" || true)"
done
