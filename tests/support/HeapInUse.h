#pragma once
// Bytes of heap in use by the whole process: the sanitizer allocator's count
// under ASan or TSan, glibc's arena and mapped totals otherwise. For bounds
// on memory growth, not for exact accounting.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MUSEUM_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MUSEUM_SANITIZER_HEAP 1
#endif
#endif

#ifdef MUSEUM_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace testsupport {

inline size_t HeapInUse() {
#ifdef MUSEUM_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

}  // namespace testsupport
