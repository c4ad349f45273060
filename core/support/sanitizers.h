#pragma once

// KINEMORA_ADDRESS_SANITIZER is 1 in a program built with AddressSanitizer
// and 0 otherwise. g++ says so with __SANITIZE_ADDRESS__, clang++ through
// __has_feature: tests that look at the heap, at a crash's report or at the
// memory a process keeps ask this one macro, whichever compiler built them.
#if defined(__SANITIZE_ADDRESS__)
#define KINEMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KINEMORA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef KINEMORA_ADDRESS_SANITIZER
#define KINEMORA_ADDRESS_SANITIZER 0
#endif
