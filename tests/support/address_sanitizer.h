#pragma once

// ORVANE_TEST_ASAN is defined when the test is built with AddressSanitizer (gcc and
// clang spell it differently), for what a test does otherwise under it.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_TEST_ASAN 1
#endif
#endif
