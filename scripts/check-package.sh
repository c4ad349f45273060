#!/usr/bin/env bash
# Builds the Debian packages from a built tree (libkinemora3, libkinemora-dev
# and pelvaro), lists them and checks what a user gets from each:
# - libkinemora3: the three engine libraries in the multiarch library folder,
#   their shlibs file and the linker-cache trigger, nothing to develop with;
# - libkinemora-dev: the public headers (every one compiles), the development
#   links, the pkg-config files and the CMake package; installed alone (with
#   the libraries it depends on) the engine's quick start builds against it
#   with find_package(Kinemora) and with pkg-config, and runs;
# - pelvaro: the program starts, the receiver's udev rule, a valid menu entry;
# - every package: the copyright and the changelog; lintian finds no error
#   and, among its informational tags too, no hardening one (the tags left are
#   listed in docs/packaging.md).
# As root (or with sudo) on a machine where none of the three is installed,
# the packages are really installed with apt-get, the quick start is built
# against /usr, and each package is removed again with apt-get, which must
# leave none of its files behind; elsewhere they are unpacked into a scratch
# root and the quick start is built against that.
#   bash scripts/check-package.sh [build-dir]   (default: build/release, or
#                                                build/run when only it exists)
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
if [ -n "${1:-}" ]; then
  build=$(realpath "$1")
elif [ -d build/release ] || [ ! -d build/run ]; then
  build=$(realpath build/release)
else
  build=$(realpath build/run)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package check failed: $*"; exit 1; }
# Under pipefail a pipeline ending in `grep -q` fails at random: grep leaves at
# the first match, and a writer still writing dies of SIGPIPE (a busy machine
# makes it likely). So the checks below let grep read all of its input and
# throw its output away instead.

# The packages need the libraries and the program built.
cmake --build "$build" --target pelvaro >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
package_file() {
  local deb
  deb=$(find "$work/out" -maxdepth 1 -name "$1_*.deb" | head -n 1)
  [ -n "$deb" ] || { cat "$work/cpack.log"; fail "no $1 package was made"; }
  echo "$deb"
}
libs_deb=$(package_file libkinemora3)
dev_deb=$(package_file libkinemora-dev)
program_deb=$(package_file pelvaro)
libdir=usr/lib/$(gcc -print-multiarch)

# has <deb> <path>...: each path is in the package.
has() {
  local deb=$1 contents path
  shift
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for path in "$@"; do
    grep -qxF "./$path" <<<"$contents" || fail "$path missing from $(basename "$deb")"
  done
}
# lacks <deb> <regex> <what>: no path of the package matches.
lacks() {
  if dpkg-deb -c "$1" | awk '{print $6}' | grep -E "$2" >/dev/null; then
    fail "$3 in $(basename "$1")"
  fi
}

for deb in "$libs_deb" "$dev_deb" "$program_deb"; do
  package=$(dpkg-deb -f "$deb" Package)
  echo "-- $(basename "$deb")"
  dpkg-deb -f "$deb" Package Version Section Depends Breaks Replaces
  dpkg-deb -c "$deb" | awk '{print $6}'
  has "$deb" "usr/share/doc/$package/copyright" "usr/share/doc/$package/changelog.Debian.gz"
done
version=$(dpkg-deb -f "$libs_deb" Version)

has "$libs_deb" "$libdir/libKinemora-core.so.3" "$libdir/libKinemora-bundle.so.3" "$libdir/libKinemora-ext.so.3"
lacks "$libs_deb" '^\./usr/include/|\.pc$|/cmake/|\.so$|^\./usr/bin/' "development files or programs"
dpkg-deb --ctrl-tarfile "$libs_deb" | tar -t | grep -x './shlibs' >/dev/null || fail "libkinemora3 has no shlibs file"
dpkg-deb --ctrl-tarfile "$libs_deb" | tar -xO ./triggers | grep -x 'activate-noawait ldconfig' >/dev/null \
  || fail "libkinemora3 does not trigger the linker cache"
for lib in core bundle ext; do
  dpkg-deb --ctrl-tarfile "$libs_deb" | tar -xO ./shlibs \
    | grep -x "libKinemora-$lib 3 libkinemora3 (>= $version)" >/dev/null || fail "shlibs lacks libKinemora-$lib"
done

has "$dev_deb" "$libdir/libKinemora-core.so" "$libdir/libKinemora-bundle.so" "$libdir/libKinemora-ext.so" \
  "$libdir/pkgconfig/kinemora-core.pc" "$libdir/pkgconfig/kinemora-bundle.pc" "$libdir/pkgconfig/kinemora-ext.pc" \
  "$libdir/cmake/Kinemora/KinemoraConfig.cmake" usr/include/kinemora/sensorFusionMobile/mobileApi.h
lacks "$dev_deb" '\.so\.[0-9]|^\./usr/bin/' "shared libraries or programs"
dpkg-deb -f "$dev_deb" Depends | grep -xF "libkinemora3 (= $version)" >/dev/null \
  || fail "libkinemora-dev does not depend on libkinemora3 of its own version"

has "$program_deb" usr/bin/pelvaro usr/lib/udev/rules.d/70-pelvaro.rules usr/share/applications/pelvaro.desktop \
  usr/share/icons/hicolor/256x256/apps/pelvaro.png
lacks "$program_deb" '^\./usr/include/|\.pc$|/cmake/|\.so(\.[0-9.]+)?$' "engine libraries or development files"
dpkg-deb -f "$program_deb" Depends | tr ',' '\n' | grep -E '^ *libkinemora3( |$)' >/dev/null \
  || fail "pelvaro does not depend on libkinemora3"

# Unpacked together, as the three would be installed.
root=$work/root
for deb in "$libs_deb" "$dev_deb" "$program_deb"; do dpkg -x "$deb" "$root"; done
cmp "$root/usr/lib/udev/rules.d/70-pelvaro.rules" "$build/app/packaging/70-pelvaro.rules" \
  || fail "the packaged udev rule is not the generated one"
grep -q 'TAG+="uaccess"' "$root/usr/lib/udev/rules.d/70-pelvaro.rules" || fail "udev rule without uaccess"
desktop-file-validate "$root/usr/share/applications/pelvaro.desktop"
for deb in "$libs_deb" "$dev_deb" "$program_deb"; do
  package=$(dpkg-deb -f "$deb" Package)
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/$package/copyright" || fail "the copyright file of $package is not machine-readable"
done
# Installed, the program finds the libraries in the system's library folder:
# it carries no search path of its own (here the folder is the unpacked one).
if readelf -d "$root/usr/bin/pelvaro" | grep -E '\((RPATH|RUNPATH)\)' >/dev/null; then
  fail "usr/bin/pelvaro carries a run-time search path"
fi
program_version=$(LD_LIBRARY_PATH="$root/$libdir" "$root/usr/bin/pelvaro" --version)
echo "-- unpacked program: $program_version"
[[ "$program_version" == "Pelvaro "* ]] || fail "pelvaro --version printed \"$program_version\""

# Every public header compiles, all of them in one unit.
find "$root/usr/include/kinemora" -name '*.h' | sort | sed "s|^$root/usr/include/kinemora/|#include \"|; s|$|\"|" \
  >"$work/all_headers.cpp"
echo "-- the $(wc -l <"$work/all_headers.cpp") public headers compile"
g++ -std=c++20 -fsyntax-only -Wall -Wextra -I"$root/usr/include/kinemora" "$work/all_headers.cpp"

# quick_start <prefix> <environment...>: the engine's quick start built with
# find_package(Kinemora) and with pkg-config against what is installed under
# <prefix>; both programs run and end at a quarter turn.
quick_start() {
  local prefix=$1 output
  shift
  echo "-- the quick start against ${prefix:-/usr} with find_package(Kinemora)"
  rm -rf "$work/orientation"
  env "$@" cmake -S "$source/examples/orientation" -B "$work/orientation" ${prefix:+-DCMAKE_PREFIX_PATH=$prefix} \
    >"$work/orientation.log" 2>&1 || { cat "$work/orientation.log"; fail "configuring the quick start"; }
  cmake --build "$work/orientation" >>"$work/orientation.log" 2>&1 \
    || { cat "$work/orientation.log"; fail "building the quick start"; }
  output=$(env "$@" "$work/orientation/orientation" | tail -n 1)
  echo "$output"
  [[ "$output" == "final yaw 89."* || "$output" == "final yaw 90."* ]] || fail "the quick start printed \"$output\""

  echo "-- the quick start against ${prefix:-/usr} with pkg-config"
  # shellcheck disable=SC2046
  env "$@" g++ -std=c++20 -o "$work/orientation-pc" "$source/examples/orientation/main.cpp" \
    $(env "$@" pkg-config --cflags --libs kinemora-core) || fail "building the quick start with pkg-config"
  output=$(env "$@" "$work/orientation-pc" | tail -n 1)
  echo "$output"
  [[ "$output" == "final yaw 89."* || "$output" == "final yaw 90."* ]] || fail "the quick start printed \"$output\""
}

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo -n)
installed_before=$(dpkg-query -W -f='${Package} ${Status}\n' libkinemora3 libkinemora-dev pelvaro 2>/dev/null \
  | grep -c ' installed$' || true)
if [ "$installed_before" -eq 0 ] && "${sudo_cmd[@]}" true 2>/dev/null; then
  # Really installed: libkinemora-dev alone (apt-get brings the libraries it
  # depends on), the quick start against /usr, then the program.
  apt_get=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends)
  cp "$libs_deb" "$dev_deb" "$program_deb" "$work/"
  chmod a+rx "$work" && chmod a+r "$work"/*.deb
  "${apt_get[@]}" install "$work/$(basename "$libs_deb")" "$work/$(basename "$dev_deb")" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "installing libkinemora-dev"; }
  quick_start ""
  "${apt_get[@]}" install "$work/$(basename "$program_deb")" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log"; fail "installing pelvaro"; }
  echo "-- installed program: $(/usr/bin/pelvaro --version)"
  # Removed one after the other: nothing of a package may stay behind.
  for package in pelvaro libkinemora-dev libkinemora3; do
    dpkg-query -L "$package" >"$work/$package.files"
    "${apt_get[@]}" remove "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "removing $package"; }
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] \
      || fail "$package is still known to dpkg after its removal: $status"
    if compgen -G "/var/lib/dpkg/info/$package.*" >/dev/null; then
      fail "dpkg keeps files of $package after its removal: $(echo /var/lib/dpkg/info/"$package".*)"
    fi
    while read -r path; do
      # Folders shared with other packages stay; files and the package's own folders go.
      if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "${path,,}" == */kinemora* || "$path" == */$package ]]; }; then
        fail "$path is left after removing $package"
      fi
    done <"$work/$package.files"
    echo "-- $package removed, nothing of it left"
  done
  if /sbin/ldconfig -p | grep libKinemora >/dev/null; then
    fail "the linker cache still names the engine libraries"
  fi
else
  echo "-- not installing the packages (no root, or one of them is installed): a scratch root instead"
  quick_start "$root/usr" PKG_CONFIG_PATH="$root/$libdir/pkgconfig" LD_LIBRARY_PATH="$root/$libdir"
fi

# Errors fail the check, and so does any hardening tag, informational ones
# (--display-info) included: hardening-no-fortify-functions, -no-bindnow,
# -no-relro, -no-pie ... The tags left are listed in docs/packaging.md.
echo "-- lintian"
lintian --display-info --tag-display-limit 0 "$libs_deb" "$dev_deb" "$program_deb" | tee "$work/lintian.txt" || true
if grep -q '^E: ' "$work/lintian.txt"; then
  fail "lintian reports errors"
fi
if grep -q 'package-name-doesnt-match-sonames' "$work/lintian.txt"; then
  fail "lintian says a package name does not match the libraries it holds"
fi
if grep -qE '^[A-Z]: [^ ]+: hardening-' "$work/lintian.txt"; then
  fail "lintian finds binaries built without Debian's hardening: $(grep -oE 'hardening-[a-z-]+' "$work/lintian.txt" | sort -u | tr '\n' ' ')"
fi
echo "-- package checks passed"
