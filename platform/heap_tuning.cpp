#include "heap_tuning.h"

// __GLIBC__ is defined by the C library's own headers: one of them must come before the
// checks below, or they would leave both functions empty.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void tuneHeapForLargeTexts()
{
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, 1 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
