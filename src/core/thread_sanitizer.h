#pragma once

// KELTO_THREAD_SANITIZER is defined in a build with ThreadSanitizer.

#if defined(__SANITIZE_THREAD__)
#define KELTO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELTO_THREAD_SANITIZER 1
#endif
#endif
