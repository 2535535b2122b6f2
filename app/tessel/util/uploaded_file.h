#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// A picked or dropped file held in memory until something stores it.
//
// Two values are equal when all fields are equal; the bytes compare by identity (the
// same shared array), not by content, so two separate reads of one file differ.
struct TsUploadedFile
{
    std::optional<QString> name;
    std::shared_ptr<const QByteArray> bytes;
    std::optional<double> height;
    std::optional<double> width;
    std::optional<QString> blurHash;
    std::optional<QString> originalFilename;

    // A file with the given name and a fresh byte array holding content.
    static TsUploadedFile fromBytes(std::optional<QString> name, QByteArray content,
                                    std::optional<QString> originalFilename = std::nullopt);

    // The content, or an empty array when there is none.
    const QByteArray &data() const;

    friend bool operator==(const TsUploadedFile &a, const TsUploadedFile &b)
    {
        return a.name == b.name && a.bytes == b.bytes && a.height == b.height && a.width == b.width
               && a.blurHash == b.blurHash && a.originalFilename == b.originalFilename;
    }
    friend bool operator!=(const TsUploadedFile &a, const TsUploadedFile &b) { return !(a == b); }

    // "TsUploadedFile(name: <name>, bytes: <byte count>, height: <height>, width: <width>,
    // blurHash: <blurHash>, originalFilename: <originalFilename>,)" with "null" for an
    // absent field.
    QString toString() const;
};

// Combines the six fields in order (the bytes by identity).
size_t qHash(const TsUploadedFile &file, size_t seed = 0) noexcept;
