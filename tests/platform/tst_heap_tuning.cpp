#include "address_sanitizer.h"
#include "heap_tuning.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace {

// Kept where the compiler cannot see them, so that no allocation below is left out.
void *volatile g_keep[2];

#if defined(__GLIBC__)
long long residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}
#endif

} // namespace

class TestHeapTuning : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
#if !defined(__GLIBC__)
        QSKIP("the heap settings apply to the GNU C library only");
#elif defined(ORVANE_TEST_ASAN)
        QSKIP("the address sanitizer keeps a heap of its own");
#endif
        tuneHeapForLargeTexts();
    }

#if defined(__GLIBC__)
    void aLargeTextComesFromTheHeap()
    {
        const size_t mappedBefore = mallinfo2().hblkhd;
        g_keep[0] = std::malloc(2 << 20);
        QVERIFY(g_keep[0]);
        const size_t mappedAfter = mallinfo2().hblkhd;
        std::free(g_keep[0]);
        QCOMPARE(mappedAfter, mappedBefore);
    }

    // Freed memory below a block still in use cannot shrink the heap's top; only the
    // release hands its pages back.
    void freedPagesInsideTheHeapGoBack()
    {
        constexpr size_t kBlock = 3 << 20;
        g_keep[0] = std::malloc(kBlock);
        QVERIFY(g_keep[0]);
        std::memset(g_keep[0], 1, kBlock);
        g_keep[1] = std::malloc(256 << 10); // too large for any free piece: from the top
        std::free(g_keep[0]);

        const long long before = residentBytes();
        releaseFreedHeap();
        const long long after = residentBytes();
        std::free(g_keep[1]);
        QVERIFY2(before - after >= static_cast<long long>(kBlock) / 2,
                 qPrintable(QStringLiteral("resident before %1, after %2").arg(before).arg(after)));
    }
#endif
};

QTEST_GUILESS_MAIN(TestHeapTuning)
#include "tst_heap_tuning.moc"
