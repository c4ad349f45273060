# The installed program in a scratch folder, for the bench scripts that
# source this file: the tools named in $tools checked, a scratch folder
# (kept in $keep when set, removed at exit otherwise) and the program
# installed into it from the build folder $build.
#
# Needs: $build, $keep (may be empty), $tools. Sets: $out, $program.

for tool in $tools; do
  command -v "$tool" >/dev/null || {
    echo "$tool is missing (bash scripts/setup.sh --tests installs it)" >&2
    exit 1
  }
done

if [ -n "$keep" ]; then
  # The run makes and replaces folders in it: only in a folder of its own.
  if [ -e "$keep" ] && [ -n "$(ls -A "$keep")" ]; then
    echo "--keep $keep: not an empty folder; name a new one" >&2
    exit 2
  fi
  mkdir -p "$keep"
  out=$(cd "$keep" && pwd)
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

cmake --install "$build" --prefix "$out/install" >"$out/install.log" || {
  cat "$out/install.log" >&2
  exit 1
}
program=$out/install/bin/pelvaro
"$program" --version >/dev/null
