# Sourced by the build scripts before they configure a build folder: compile
# through ccache, whose cache lies outside the clone (ccache's own default,
# ~/.cache/ccache, unless CCACHE_DIR names another), so that a second clone
# or a rerun of CI on the same machine compiles only what changed.
# CCACHE_* variables already set are kept.
if command -v ccache >/dev/null 2>&1; then
  # Paths below the clone are hashed relative to it, and the working folder
  # not at all, so clones in other folders share the cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # The precompiled headers: ccache takes a .gch made moments before, and
  # the macros it was made with, as the compiler does.
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  # The Release, sanitizer, ThreadSanitizer and fuzzing builds together.
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  compiler_cache_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  compiler_cache_args=()
fi
