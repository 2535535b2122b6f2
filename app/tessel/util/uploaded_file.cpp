/*
 * Builds, prints and hashes an in-memory file whose content sits in a shared, constant byte array.
 * Copies of a value share that array, so they stay equal and hash alike without the content being
 * read.
 */
#include "uploaded_file.h"

#include "tessel/util/lat_lng.h"

#include <QHashFunctions>

namespace {
QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

QString orNull(const std::optional<double> &number)
{
    return number ? doubleText(*number) : QStringLiteral("null");
}
} // namespace

// Moves the content into a new array, so two calls with the same bytes give unequal files. Height,
// width and blurHash stay unset.
TsUploadedFile TsUploadedFile::fromBytes(std::optional<QString> name, QByteArray content,
                                         std::optional<QString> originalFilename)
{
    TsUploadedFile file;
    file.name = std::move(name);
    file.bytes = std::make_shared<const QByteArray>(std::move(content));
    file.originalFilename = std::move(originalFilename);
    return file;
}

const QByteArray &TsUploadedFile::data() const
{
    // The static array gives the returned reference something lasting to point to when bytes is
    // null. Otherwise the reference is valid only while some copy still holds the array.
    static const QByteArray empty;
    return bytes ? *bytes : empty;
}

QString TsUploadedFile::toString() const
{
    return QStringLiteral("TsUploadedFile(name: ") + orNull(name) + QStringLiteral(", bytes: ")
           + (bytes ? QString::number(bytes->size()) : QStringLiteral("null")) + QStringLiteral(", height: ")
           + orNull(height) + QStringLiteral(", width: ") + orNull(width) + QStringLiteral(", blurHash: ")
           + orNull(blurHash) + QStringLiteral(", originalFilename: ") + orNull(originalFilename)
           + QStringLiteral(",)");
}

size_t qHash(const TsUploadedFile &file, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    // The lambda captures seed by reference, so each field it hashes starts from the value
    // combined so far. An absent field adds 0.
    auto optionalHash = [&](const auto &value) -> size_t { return value ? ::qHash(*value, seed) : 0; };
    seed = combine(seed, optionalHash(file.name));
    seed = combine(seed, ::qHash(file.bytes.get(), 0));
    seed = combine(seed, optionalHash(file.height));
    seed = combine(seed, optionalHash(file.width));
    seed = combine(seed, optionalHash(file.blurHash));
    seed = combine(seed, optionalHash(file.originalFilename));
    return seed;
}
