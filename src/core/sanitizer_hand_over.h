#pragma once

// ThreadSanitizer does not see the locks inside Qt under which a posted event or a thread pool's
// task passes to another thread. These mark such a hand-over for it, keyed by an address both
// sides know; they do nothing in other builds.

#include "core/thread_sanitizer.h"

#ifdef KELTO_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace kelto {

// On the sending thread, just before the hand-over.
inline void handingOver([[maybe_unused]] const void* key) {
#ifdef KELTO_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(key));
#endif
}

// On the receiving thread, before it touches what was handed over.
inline void handedOver([[maybe_unused]] const void* key) {
#ifdef KELTO_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(key));
#endif
}

}  // namespace kelto
