#!/usr/bin/env bash
# Builds the Debian package from a built tree, lists it and checks what a user
# gets from it: the program starts from an unpacked copy, the three engine
# libraries (in the multiarch library folder), the receiver's udev rule, a
# valid menu entry, the copyright and the changelog are there, and no
# development file is; lintian finds no error.
#   bash scripts/check-package.sh [build-dir]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(find "$work/out" -maxdepth 1 -name 'pelvaro_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "no package was made"; cat "$work/cpack.log"; exit 1; }

echo "-- $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Depends
dpkg-deb -c "$deb"

fail() { echo "package check failed: $*"; exit 1; }

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
libdir=usr/lib/$(gcc -print-multiarch)
for path in ./usr/bin/pelvaro \
            "./$libdir/libKinemora-core.so.3" "./$libdir/libKinemora-bundle.so.3" "./$libdir/libKinemora-ext.so.3" \
            ./usr/lib/udev/rules.d/70-pelvaro.rules \
            ./usr/share/applications/pelvaro.desktop \
            ./usr/share/icons/hicolor/256x256/apps/pelvaro.png \
            ./usr/share/doc/pelvaro/copyright ./usr/share/doc/pelvaro/changelog.Debian.gz; do
  grep -qxF "$path" <<<"$contents" || fail "$path missing"
done
if grep -qE '^\./usr/include/|\.pc$|/cmake/|\.so$' <<<"$contents"; then
  fail "development files in the package"
fi
if dpkg-deb -f "$deb" Depends | grep -qi kinemora; then
  fail "depends on the engine libraries it carries itself"
fi

dpkg -x "$deb" "$work/root"
cmp "$work/root/usr/lib/udev/rules.d/70-pelvaro.rules" "$build/app/packaging/70-pelvaro.rules" \
  || fail "the packaged udev rule is not the generated one"
grep -q 'TAG+="uaccess"' "$work/root/usr/lib/udev/rules.d/70-pelvaro.rules" || fail "udev rule without uaccess"
desktop-file-validate "$work/root/usr/share/applications/pelvaro.desktop"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$work/root/usr/share/doc/pelvaro/copyright" || fail "the copyright file is not machine-readable"

# Installed, the program finds the libraries in the system's library folder:
# it carries no search path of its own (here the folder is the unpacked one).
if readelf -d "$work/root/usr/bin/pelvaro" | grep -qE '\((RPATH|RUNPATH)\)'; then
  fail "usr/bin/pelvaro carries a run-time search path"
fi
version=$(LD_LIBRARY_PATH="$work/root/$libdir" "$work/root/usr/bin/pelvaro" --version)
echo "-- unpacked program: $version"
[[ "$version" == "Pelvaro "* ]] || fail "pelvaro --version printed \"$version\""

# Errors fail the check; the warnings left are listed in the README.
echo "-- lintian"
lintian --tag-display-limit 0 "$deb" | tee "$work/lintian.txt" || true
if grep -q '^E: ' "$work/lintian.txt"; then
  fail "lintian reports errors"
fi
echo "-- package checks passed"
