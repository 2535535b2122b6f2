/*
 * Sorts file names and answer texts into kinds by how they end. Both public functions lower-case
 * their input before handing it to endsWithAny, which compares exactly, so each ending must be
 * written in lower case. The lists are tried from top to bottom and the first hit decides. Each
 * function has its own lists, so an ending added to one does not reach the other.
 */
#include "attachment_kinds.h"

#include <QStringList>
#include <initializer_list>

namespace {

bool endsWithAny(const QString &text, std::initializer_list<QLatin1StringView> endings)
{
    for (const QLatin1StringView ending : endings) {
        if (text.endsWith(ending))
            return true;
    }
    return false;
}

} // namespace

QString getFileType(const QString &fileName)
{
    // Only the end of the name counts: "Song.MP3.png" becomes "song.mp3.png" and is an image.
    const QString name = fileName.toLower();
    if (endsWithAny(name, {QLatin1StringView(".jpg"), QLatin1StringView(".jpeg"), QLatin1StringView(".png"),
                           QLatin1StringView(".webp"), QLatin1StringView(".gif")}))
        return QStringLiteral("image");
    if (endsWithAny(name, {QLatin1StringView(".mp3"), QLatin1StringView(".wav"), QLatin1StringView(".m4a"),
                           QLatin1StringView(".aac"), QLatin1StringView(".ogg"), QLatin1StringView(".flac")}))
        return QStringLiteral("audio");
    if (endsWithAny(name, {QLatin1StringView(".mp4"), QLatin1StringView(".mov"), QLatin1StringView(".avi"),
                           QLatin1StringView(".mkv"), QLatin1StringView(".webm")}))
        return QStringLiteral("video");
    return QStringLiteral("document");
}

QString inspectOpenRouterResponse(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("text");
    const QString trimmed = text.trimmed();
    // Tested before the endings, so "![a](b.png) c.mp4" is an image, not a video. Trimming first
    // keeps a trailing line break from hiding an ending.
    if (trimmed.contains(QLatin1StringView("![")) && trimmed.contains(QLatin1StringView("](")))
        return QStringLiteral("image");
    const QString lower = trimmed.toLower();
    if (endsWithAny(lower, {QLatin1StringView(".mp4"), QLatin1StringView(".mov"), QLatin1StringView(".webm"),
                            QLatin1StringView(".m4v")}))
        return QStringLiteral("video");
    if (endsWithAny(lower, {QLatin1StringView(".mp3"), QLatin1StringView(".wav"), QLatin1StringView(".m4a"),
                            QLatin1StringView(".ogg")}))
        return QStringLiteral("audio");
    return QStringLiteral("text");
}
