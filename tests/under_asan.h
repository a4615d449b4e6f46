// DIX_UNDER_ASAN is defined in a build with AddressSanitizer, whose shadow
// memory takes more address space than any useful process limit allows.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DIX_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DIX_UNDER_ASAN 1
#endif
#endif
