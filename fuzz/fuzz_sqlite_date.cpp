// A stored timestamp reads as a valid local time or as nothing; a time it reads, written
// back in the stored form, reads as the same time.
#include "backend/sqlite/sqlite_queries.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QString text = fuzzText(data, size);
    const std::optional<QDateTime> parsed = parseSqliteDate(text);
    if (!parsed)
        return 0;
    FUZZ_CHECK(parsed->isValid(), "a read time is valid");
    const QDateTime utc = parsed->toUTC();
    if (utc.date().year() < 1 || utc.date().year() > 9999)
        return 0; // no stored form to write it back in
    const QString stored = utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const std::optional<QDateTime> again = parseSqliteDate(stored);
    FUZZ_CHECK(again && *again == *parsed, "the stored form reads back");
    return 0;
}
