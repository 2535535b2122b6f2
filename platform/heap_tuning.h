#pragma once

// Sets how the C heap hands memory back to the system, once, before the first large
// allocation. A finished answer is copied several times in pieces of about 100 KB (into
// the pane's JSON, the stored row, the table files); with the default settings each piece
// lands on fresh pages, and each page costs a fault on first touch, which made most of the
// interface thread's time per answer. With these settings up to 1 MB of freed memory stays
// at the top of the heap for the next piece, and pieces up to 4 MB come from the heap
// rather than from a mapping of their own. Does nothing outside the GNU C library.
void tuneHeapForLargeTexts();

// Hands the heap's free pages back to the system: memory freed after a burst of work (a
// page and its pictures replaced) otherwise stays resident wherever it lies in the heap.
// Costs well under a millisecond on a small heap. Does nothing outside the GNU C library.
void releaseFreedHeap();
