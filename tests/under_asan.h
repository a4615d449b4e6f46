// DIX_UNDER_ASAN is defined in a build with AddressSanitizer or
// ThreadSanitizer, whose shadow memory takes more address space than any
// useful process limit allows.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DIX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DIX_UNDER_ASAN 1
#endif
#endif
