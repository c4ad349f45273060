# Sourced by the build scripts before they configure a build folder: compile
# through ccache, whose cache lies outside the clone (ccache's own default,
# ~/.cache/ccache, unless CCACHE_DIR names another), so that a second clone
# or a rerun of CI on the same machine compiles only what changed.
# CCACHE_* variables already set are kept. The settings travel with the
# compiler launcher of the build folder, so a later `cmake --build` from
# another shell caches alike.
if command -v ccache >/dev/null 2>&1; then
  # Paths below the clone are hashed relative to it, and the working folder
  # not at all, so clones in other folders share the cache.
  compiler_cache_settings=(
    "CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}"
    "CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}"
    # The precompiled headers: ccache takes a .gch made moments before, and
    # the macros it was made with, as the compiler does (without these it
    # compiles every source that uses one without caching it).
    "CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    # The Release, sanitizer, ThreadSanitizer and fuzzing builds together.
    "CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}"
  )
  [ -z "${CCACHE_DIR:-}" ] || compiler_cache_settings+=("CCACHE_DIR=$CCACHE_DIR")
  export "${compiler_cache_settings[@]}"
  compiler_cache_launcher="env;$(IFS=';'; echo "${compiler_cache_settings[*]}");ccache"
  compiler_cache_args=(-DCMAKE_C_COMPILER_LAUNCHER="$compiler_cache_launcher"
                       -DCMAKE_CXX_COMPILER_LAUNCHER="$compiler_cache_launcher")
else
  compiler_cache_args=()
fi

# Qt's resource compiler writes each file's time into the resource data;
# a fresh clone's files all carry the time of the checkout, so every clone
# would compile its resources anew. With SOURCE_DATE_EPOCH (the
# reproducible-builds convention, which rcc follows) they carry the time of
# the last commit instead.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && commit_time=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$commit_time
fi

# compiler_cache_begin / compiler_cache_end: around a build, the second
# prints what the compiler cache did meanwhile, so a log tells a cold build
# (all misses) from a warm one:
#   -- ccache: H hits, M misses (N compiler calls)
compiler_cache_counts() {
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    $1 ~ /^(could_not_use_precompiled_header|unsupported_|compile_failed|preprocessor_error)/ { other += $2 }
    END { print hits + 0, misses + 0, other + 0 }'
}
compiler_cache_begin() {
  compiler_cache_start=$(command -v ccache >/dev/null 2>&1 && compiler_cache_counts || echo "0 0 0")
}
compiler_cache_end() {
  command -v ccache >/dev/null 2>&1 || { echo "-- ccache: not installed, every source compiled"; return; }
  local hits misses other hits0 misses0 other0
  read -r hits misses other <<<"$(compiler_cache_counts)"
  read -r hits0 misses0 other0 <<<"$compiler_cache_start"
  hits=$((hits - hits0)) misses=$((misses - misses0)) other=$((other - other0))
  echo "-- ccache: $hits hits, $misses misses, $other not cacheable ($((hits + misses + other)) compiler calls; cache $(ccache --get-config cache_dir))"
}

# generator_args <build-folder>: Ninja for a new build folder (it keeps every
# core busy across targets and checks an unchanged tree at once); a folder
# configured before keeps the generator it has.
generator_args() {
  if [ -f "$1/CMakeCache.txt" ] || ! command -v ninja >/dev/null 2>&1; then
    return
  fi
  echo "-G Ninja"
}
