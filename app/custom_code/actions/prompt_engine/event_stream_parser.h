#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace PromptEngine {

// The outcome of one streamed chat-completions attempt.
struct StreamResult
{
    QString text;                     // content deltas in arrival order
    QString provider;                 // the first non-empty provider an event named
    QString transcript;               // audio transcript deltas in arrival order
    QByteArray audioBytes;            // decoded audio deltas in arrival order
    std::optional<QString> error;     // set for an orderly failure
    std::optional<QJsonObject> usage; // the last "usage" object seen
};

// Reads an event stream incrementally: bytes go in as they arrive, in pieces of any
// size; lines end at LF, CR or CRLF (also when the CR and the LF come in different
// pieces). Each byte is scanned once; only an unfinished line is kept between pieces.
class EventStreamParser
{
public:
    static QString abandonedText() { return QStringLiteral("No answer after 10 minutes - stream abandoned"); }
    static QString streamErrorText() { return QStringLiteral("Stream error"); }
    // A line longer than this ends the stream with lineTooLongText(): an unfinished line
    // is kept whole until it ends, so without a bound a reply could fill the memory.
    static constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024;
    static QString lineTooLongText() { return QStringLiteral("The reply stream holds a line longer than 8 MiB"); }

    // Feeds the next bytes. When `overCap` is set, the first line that completes ends
    // the stream with abandonedText() before it is looked at. Returns how many lines
    // completed in this piece (a line is counted even when it ends the stream).
    int feed(QByteArrayView bytes, bool overCap = false);
    // The stream ended: an unterminated last line counts as a line.
    int finish(bool overCap = false);

    // Reading is over: "[DONE]", an error event, the time cap, a line past its bound or
    // malformed UTF-8.
    bool stopped() const { return m_stopped; }
    // The stream held bytes that are not UTF-8.
    bool malformed() const { return m_malformed; }

    const StreamResult &result() const { return m_result; }
    StreamResult takeResult() { return std::move(m_result); }

private:
    void line(QByteArrayView line, bool overCap);
    // Takes a chunk in the usual shape; false leaves it to the document path.
    bool plainChunk(QByteArrayView data, bool overCap);
    void payload(const QJsonObject &event);
    void fail(const QJsonValue &error);
    void lineTooLong();

    StreamResult m_result;
    QByteArray m_partial;  // the unfinished line carried over from earlier pieces
    bool m_skipLf = false; // the last piece ended with CR: a leading LF belongs to it
    bool m_stopped = false;
    bool m_malformed = false;
};

} // namespace PromptEngine
