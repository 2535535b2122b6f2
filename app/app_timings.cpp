/*
 * Holds one timings object, built at the first call and shared by reference.
 */
#include "app_timings.h"

AppTimings &appTimings()
{
    static AppTimings timings;
    return timings;
}
