#pragma once

#include <ctime>

// The calling thread's own CPU time in ms (user and system, CLOCK_THREAD_CPUTIME_ID).
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The CPU time of every thread of the process in ms (CLOCK_PROCESS_CPUTIME_ID).
inline double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}
