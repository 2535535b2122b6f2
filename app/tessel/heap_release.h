#pragma once

// Hands the heap's freed pages back to the system (releaseFreedHeap) once the interface
// has settled: heapReleaseDelayMs after the last call. Called where a lot of memory is
// let go: a page replaced, an animation come to rest with its offscreen picture dropped.
void releaseFreedHeapSoon();
