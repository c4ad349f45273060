#!/usr/bin/env bash
# Builds and runs every test. The Release build is what ships: the libraries,
# the program, the benchmarks and tools, and the tests whose verdict can
# depend on how the shipped code is compiled; then the Debian packages. The
# sanitizer build (clang, ASan+UBSan) makes every test and the fuzz targets
# and runs every test once; the fuzz targets then run on their seeds, and the
# threads test under ThreadSanitizer. The tests run inside one Xvfb server,
# so the application's windows have a real X display.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-timer.sh

stage_begin "Packages"
bash scripts/setup.sh --tests
stage_end

source scripts/compiler-cache.sh
jobs=$(nproc)
# -noreset: by default the server resets whenever its last client leaves and
# refuses connections meanwhile, so a test starting at that moment could not
# open the display.
with_display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
# The checking builds (sanitizers, fuzzing, threads) use clang: it compiles
# them in about half the time g++ takes, has libFuzzer, and its
# -fsanitize=undefined checks float-to-integer overflow too. lld links them
# (gold cannot export the symbols of clang's sanitizer runtime). They make
# no precompiled headers: clang is given its header by absolute path after
# -Xclang, which ccache does not make relative, so no unit that used one
# would come from the cache in a clone in another folder.
clang_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKINEMORA_LINKER=lld
            -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON)

stage_begin "Release build"
compiler_cache_begin
cmake -S . -B build/release $(generator_args build/release) -DCMAKE_BUILD_TYPE=Release -DKINEMORA_ALL_TESTS=OFF \
  "${compiler_cache_args[@]}"
cmake --build build/release -j "$jobs"
compiler_cache_end
stage_end

stage_begin "Release tests"
"${with_display[@]}" ctest --test-dir build/release --output-on-failure -j "$jobs"
bash scripts/skip-reasons.sh build/release
stage_end

stage_begin "Debian package"
bash scripts/check-package.sh build/release
stage_end

# What the Release stage cannot prove: the memory and undefined-behaviour
# faults of the engine and the application under every test. -O1 with line
# tables: the sanitizers' own choice, and a report still names file and
# line. Left out: the benchmarks, the LDA trainer and the screenshot driver
# with their checks, which run in the Release stage and reach no code that
# the tests do not, and the test that installs the build and builds clients
# against it.
stage_begin "Sanitizer build (clang, ASan+UBSan, fuzz targets)"
compiler_cache_begin
cmake -S . -B build/sanitize $(generator_args build/sanitize) "${clang_args[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKINEMORA_SANITIZE=ON -DKINEMORA_FUZZ=ON -DKINEMORA_BUILD_BENCH=OFF -DKINEMORA_BUILD_TOOLS=OFF \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" "${compiler_cache_args[@]}"
cmake --build build/sanitize -j "$jobs"
compiler_cache_end
stage_end

stage_begin "Sanitizer tests (ASan+UBSan)"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "${with_display[@]}" ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -E install_consumer
bash scripts/skip-reasons.sh build/sanitize
stage_end

stage_begin "Fuzzing (ASan+UBSan)"
# One line per target: program, seed directory, largest input in bytes,
# seconds of fuzzing.
fuzz_targets=(
  "core/fuzz/binaryFileReader_fuzz core/tests/logFile/corpus 4096 30"
  "ext/fuzz/structPipeRead_fuzz ext/tests/base/corpus/structPipeRead 16384 12"
  "ext/fuzz/structDeserialize_fuzz ext/tests/base/corpus/structDeserialize 16384 12"
  "ext/fuzz/structArrayDeserialize_fuzz ext/tests/serialization/corpus/structArrayDeserialize 8192 12"
  "ext/fuzz/linkDecode_fuzz ext/tests/linkCodec/corpus/decode 193 12"
  "ext/fuzz/linkEncode_fuzz ext/tests/linkCodec/corpus/encode 81 12"
  "ext/fuzz/dcdLoad_fuzz ext/tests/moduleManager/corpus/dcdLoad 261 12"
  "ext/fuzz/tlinkPipeRead_fuzz ext/tests/tlinkPipe/corpus/pipeRead 4096 12"
  "ext/fuzz/tlinkDeviceIo_fuzz ext/tests/tlinkDevice/corpus/deviceIo 2048 12"
)
# The targets run side by side, one per core; a crash keeps its reproducer
# in the scratch directory, named in the output.
fuzz_work=$(mktemp -d)
printf '%s\n' "${fuzz_targets[@]}" | xargs -P "$jobs" -L 1 bash scripts/fuzz-one.sh "$fuzz_work"
rm -rf "$fuzz_work"
stage_end

stage_begin "Threads test under ThreadSanitizer"
# Only the program that checks the threading contract (docs/engine-interface.md).
compiler_cache_begin
cmake -S . -B build/tsan $(generator_args build/tsan) "${clang_args[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKINEMORA_TSAN=ON -DKINEMORA_BUILD_BENCH=OFF "${compiler_cache_args[@]}"
cmake --build build/tsan -j "$jobs" --target core_threads_tests
compiler_cache_end
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build/tsan/core/tests/threads/core_threads_tests
stage_end
