/*
 * Serves one in-memory clip over HTTP, whole or as a single byte range. The constructor loads the
 * bytes once from the Qt resources, and handle() answers from them without changing them. A
 * request passes the path check, then the method check; after that an inclusive first and last
 * offset decide the body, its length and the status.
 */
#include "fakecloud/media_service.h"

#include <QFile>
#include <QRegularExpression>

namespace fakecloud {

MediaService::MediaService()
{
    // A failed open leaves the clip empty, and handle() then answers 404 even for the clip path.
    QFile file(QStringLiteral(":/fakecloud/media/demo-clip.mp4"));
    if (file.open(QIODevice::ReadOnly))
        m_clip = file.readAll();
}

ReplyScript MediaService::handle(const HttpRequest &request, const QByteArray &subPath)
{
    if (subPath != clipPath() || m_clip.isEmpty())
        return ReplyScript::full(404, "text/plain", "not found");
    if (request.method != "GET" && request.method != "HEAD")
        return ReplyScript::full(405, "text/plain", "method not allowed");

    const qint64 total = m_clip.size();
    qint64 first = 0;
    qint64 last = total - 1;
    int status = 200;
    const QByteArray range = request.header("Range");
    if (!range.isEmpty()) {
        static const QRegularExpression form(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(range.trimmed()));
        const QString from = match.captured(1);
        const QString to = match.captured(2);
        if (!match.hasMatch() || (from.isEmpty() && to.isEmpty()))
            return ReplyScript::full(416, "text/plain", "bad range");
        if (from.isEmpty()) { // the last N bytes
            // With 1000 bytes, "bytes=-300" gives 700 to 999; a count above the size is clamped to
            // offset 0.
            first = std::max<qint64>(0, total - to.toLongLong());
        } else {
            first = from.toLongLong();
            if (!to.isEmpty())
                last = std::min(last, to.toLongLong());
        }
        // Also catches "bytes=-0", where first equals total, so the slice below has at least one
        // byte.
        if (first >= total || first > last) {
            ReplyScript refused;
            refused.head(416, {{"Content-Range", "bytes */" + QByteArray::number(total)}, {"Content-Length", "0"}});
            return refused;
        }
        status = 206;
    }
    const QByteArray body = m_clip.mid(first, last - first + 1);
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "video/mp4"},
                                                 {"Accept-Ranges", "bytes"},
                                                 {"Content-Length", QByteArray::number(body.size())}};
    if (status == 206)
        headers.append({"Content-Range", QByteArray("bytes ") + QByteArray::number(first) + '-'
                                             + QByteArray::number(last) + '/' + QByteArray::number(total)});
    ReplyScript reply;
    reply.head(status, headers);
    // Content-Length still tells the size a GET would send, and cutting does not apply.
    if (request.method == "HEAD")
        return reply;
    if (m_cutReplies)
        return reply.write(body.left(body.size() / 2)).reset();
    return reply.write(body);
}

} // namespace fakecloud
