/*
 * Keeps a single one-shot timer, owned by the application object, and restarts it on each call, so
 * a burst of calls ends in one release.
 */
#include "heap_release.h"

#include "app_timings.h"
#include "heap_tuning.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

void releaseFreedHeapSoon()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        if (!QCoreApplication::instance())
            return;
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &releaseFreedHeap);
    }
    timer->start(appTimings().heapReleaseDelayMs);
}
