#pragma once

#include <QList>
#include <QString>
#include <optional>

// The kind of an attached file by the ending of its name: "image", "audio", "video" or
// "document". A file without a name is a document.
QString getFileType(const QString &fileName);

// The same for an attached file value (anything with a `name` that is a text or an
// optional text).
template <typename File>
QString getFileType(const File &file)
{
    if constexpr (requires { file.name.value_or(QString()); })
        return getFileType(QString(file.name.value_or(QString())));
    else
        return getFileType(QString(file.name));
}

// The attachments already present followed by the new ones, in their order; nothing is
// filtered or merged.
template <typename File>
QList<File> combineUploadedFiles(const QList<File> &first, const QList<File> &second)
{
    QList<File> combined;
    combined.reserve(first.size() + second.size());
    combined.append(first);
    combined.append(second);
    return combined;
}

// What an answer text holds: "image" (a markdown image), "video" or "audio" (a text
// ending in a media file name), else "text".
QString inspectOpenRouterResponse(const QString &text);
