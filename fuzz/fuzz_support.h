#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

// Shared by the fuzz targets: quiet logging, text from raw bytes, and a failed
// property that libFuzzer records as a crash with its input.

// The code under test logs refused input; millions of such lines would drown the
// fuzzer's own output.
inline void silenceQtMessages()
{
    static const bool installed = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    (void)installed;
}

// The first byte chooses the decoding: UTF-8 (malformed bytes become U+FFFD) or raw
// UTF-16, which also yields lone surrogates.
inline QString fuzzText(const uint8_t *data, size_t size)
{
    if (size == 0)
        return QString();
    const bool utf16 = data[0] & 1;
    ++data;
    --size;
    if (utf16) {
        // Copied, not cast: the fuzzer's buffer need not be aligned for char16_t.
        QString text(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(text.data(), data, size / 2 * sizeof(char16_t));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

#define FUZZ_CHECK(condition, what)                                                          \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "property failed: %s (%s)\n", what, #condition);            \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
