#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when missing.
#   bash scripts/setup.sh           what building and running the program needs
#   bash scripts/setup.sh --tests   and what the tests, benchmarks and package
#                                   checks use
set -euo pipefail

packages=(
  build-essential g++ cmake pkg-config
  ninja-build # the build scripts' generator
  ccache # the compiler cache the build scripts use (scripts/compiler-cache.sh)
  qt6-base-dev libhidapi-dev xvfb xauth libplist-dev libx11-dev libxtst-dev libxext-dev libxfixes-dev libx11-xcb-dev
  libxkbcommon-dev # Qt's CMake package looks for it (XKB) when the build is configured
  libminizip-dev zlib1g-dev # zip archives of the update; minizip's headers include zlib's
  fonts-liberation2 # the metric-compatible face that stands in for Arial, the interface typeface
  qt6-translations-l10n # the texts of Qt's own dialogs (the file chooser) in the user's language
  valgrind # callgrind counts the instructions per sample of the engine's roads (bench/instructions.sh)
)

test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld # the sanitizer, fuzzing and threads builds (scripts/test.sh)
  desktop-file-utils # checks the menu entry of the Debian package
  lintian # checks the Debian package
  openssl # remakes the certificates of the loopback HTTPS server of the tests (app/tests/support/certs)
  libreoffice-impress # the real presentation program the Impress backend drives
  openbox x11-utils # the window manager and window queries of bench/pelvaro_desktop.sh
)

case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *)
    echo "usage: bash scripts/setup.sh [--tests]" >&2
    exit 2
    ;;
esac

# One query for all of them: run.sh asks on every start.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qxF "$p install ok installed" <<<"$installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
