// Every document value that decodes can be written back, and reading what was written
// gives the same value again: decode, encode, decode is stable.
#include "document_values.h"
#include "fuzz_support.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceQtMessages();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    QVariant decoded;
    try {
        decoded = decodeDocumentValue(document.object());
    } catch (const DocumentError &) {
        return 0;
    }
    QJsonObject written;
    try {
        written = encodeDocumentValue(decoded);
    } catch (const DocumentError &) {
        FUZZ_CHECK(false, "a decoded value can be encoded");
    }
    // Doubles such as NaN compare unequal to themselves: the written forms are compared.
    const QJsonObject again = encodeDocumentValue(decodeDocumentValue(written));
    FUZZ_CHECK(again == written, "decode, encode, decode is stable");
    return 0;
}
