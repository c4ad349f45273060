# libFuzzer targets of every library, built with clang beside the tests of
# the sanitizer build (scripts/test.sh):
#   cmake -S . -B build/sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#         -DKINEMORA_SANITIZE=ON -DKINEMORA_FUZZ=ON
# Every engine source of that build is instrumented for the fuzzer
# (kinemora_fuzz_coverage) and runs under AddressSanitizer and
# UndefinedBehaviorSanitizer, aborting at the first finding so that the
# fuzzer reports it as a crash. scripts/test.sh runs the targets on their
# seed corpora.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KINEMORA_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
endif()

# kinemora_add_fuzzer(<name> SOURCES ... LIBS ...)
function(kinemora_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
