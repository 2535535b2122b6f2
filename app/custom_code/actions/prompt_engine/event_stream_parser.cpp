#include "event_stream_parser.h"

#include "custom_code/actions/prompt_engine/chunk_scanner.h"
#include "tessel/util/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QUtf8StringView>

#include <cmath>
#include <cstring>

namespace PromptEngine {

namespace {

// Base64 with URL-safe letters and without trailing padding is accepted; anything else
// that does not decode gives nothing.
std::optional<QByteArray> decodeBase64Loosely(const QString &text)
{
    QByteArray data = text.toLatin1(); // a letter outside Latin-1 becomes '?', which fails below
    if (data.size() % 4 == 1)
        return std::nullopt;
    data.replace('-', '+').replace('_', '/');
    if (const qsizetype rest = data.size() % 4)
        data.append(4 - rest, '=');
    auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

int EventStreamParser::feed(QByteArrayView bytes, bool overCap)
{
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    if (m_skipLf && p < end) {
        if (*p == '\n')
            ++p;
        m_skipLf = false;
    }
    int lines = 0;
    // The next LF and CR at or after p; each is searched again only once passed.
    const char *nextLf = nullptr;
    const char *nextCr = nullptr;
    auto find = [end](const char *from, char c) {
        const void *hit = std::memchr(from, c, size_t(end - from));
        return hit ? static_cast<const char *>(hit) : end;
    };
    while (p < end && !m_stopped) {
        if (!nextLf || nextLf < p)
            nextLf = find(p, '\n');
        if (!nextCr || nextCr < p)
            nextCr = find(p, '\r');
        const char *eol = std::min(nextLf, nextCr);
        if (m_partial.size() + (eol - p) > kMaxLineBytes) {
            lineTooLong();
            break;
        }
        if (eol == end) {
            m_partial.append(p, end - p);
            break;
        }
        ++lines;
        if (m_partial.isEmpty()) {
            line(QByteArrayView(p, eol - p), overCap);
        } else {
            m_partial.append(p, eol - p);
            line(m_partial, overCap);
            m_partial.resize(0);
        }
        p = eol + 1;
        if (*eol == '\r') {
            if (p == end)
                m_skipLf = true;
            else if (*p == '\n')
                ++p;
        }
    }
    return lines;
}

void EventStreamParser::lineTooLong()
{
    m_result.error = lineTooLongText();
    m_stopped = true;
    m_partial = QByteArray();
}

int EventStreamParser::finish(bool overCap)
{
    if (m_stopped || m_partial.isEmpty())
        return 0;
    line(m_partial, overCap);
    m_partial.clear();
    return 1;
}

void EventStreamParser::line(QByteArrayView line, bool overCap)
{
    // A line that decodes as a JSON object needs no check of its own: the JSON reader
    // refuses malformed UTF-8 inside texts, and outside them only ASCII is valid.
    // Every other line is checked here, before it may be skipped.
    const QByteArrayView data = line.startsWith("data:") ? line.sliced(5).trimmed() : QByteArrayView();
    const bool objectData = !data.isEmpty() && data.front() == '{';
    if (objectData && plainChunk(data, overCap))
        return;
    QJsonDocument document;
    if (objectData) {
        QJsonParseError parseError{};
        document = QJsonDocument::fromJson(QByteArray::fromRawData(data.data(), data.size()), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            document = {};
    }
    if (!document.isObject() && !QUtf8StringView(line).isValidUtf8()) {
        m_malformed = true;
        m_stopped = true;
        return;
    }
    if (overCap) {
        m_result.error = abandonedText();
        m_stopped = true;
        return;
    }
    if (document.isObject())
        payload(document.object());
    else if (data == "[DONE]")
        m_stopped = true;
    // Anything else is skipped: empty lines, comments (":..."), other fields, data
    // that is empty, not JSON or not an object.
}

bool EventStreamParser::plainChunk(QByteArrayView data, bool overCap)
{
    // Most chunks are one small delta of text: reading their few members straight from
    // the text costs a fraction of building a document. Anything unusual is left to the
    // document path below, which gives the same result for these chunks.
    ChunkFields fields;
    if (!scanPlainChunk(data, fields))
        return false;
    if (overCap) {
        m_result.error = abandonedText();
        m_stopped = true;
        return true;
    }
    if (fields.provider.present && m_result.provider.isEmpty())
        m_result.provider = fields.provider.decoded();
    if (fields.content.present)
        fields.content.appendTo(m_result.text);
    return true;
}

void EventStreamParser::fail(const QJsonValue &error)
{
    const QJsonValue message = error.isObject() ? error.toObject().value(QLatin1StringView("message")) : error;
    m_result.error = isJsonPresent(message) ? jsonTextForm(message) : streamErrorText();
    m_stopped = true;
}

void EventStreamParser::payload(const QJsonObject &event)
{
    if (const QJsonValue error = event.value(QLatin1StringView("error")); isJsonPresent(error))
        return fail(error);
    if (m_result.provider.isEmpty()) {
        if (const QJsonValue provider = event.value(QLatin1StringView("provider")); isJsonPresent(provider))
            m_result.provider = jsonTextForm(provider);
    }
    if (const QJsonValue usage = event.value(QLatin1StringView("usage")); usage.isObject())
        m_result.usage = usage.toObject();

    const QJsonArray choices = event.value(QLatin1StringView("choices")).toArray();
    if (choices.isEmpty() || !choices.first().isObject())
        return;
    const QJsonObject choice = choices.first().toObject();
    if (const QJsonValue error = choice.value(QLatin1StringView("error")); isJsonPresent(error))
        return fail(error);
    const QJsonValue deltaValue = choice.value(QLatin1StringView("delta"));
    if (!deltaValue.isObject())
        return;
    const QJsonObject delta = deltaValue.toObject();

    const QJsonValue content = delta.value(QLatin1StringView("content"));
    if (content.isString()) {
        m_result.text += content.toString();
    } else if (content.isArray()) {
        for (const QJsonValue &part : content.toArray()) {
            if (!part.isObject())
                continue;
            const QJsonObject object = part.toObject();
            const QJsonValue type = object.value(QLatin1StringView("type"));
            const QJsonValue text = object.value(QLatin1StringView("text"));
            if (type.isString() && type.toString() == QLatin1StringView("text") && isJsonPresent(text))
                m_result.text += jsonTextForm(text);
        }
    }

    const QJsonValue audioValue = delta.value(QLatin1StringView("audio"));
    if (!audioValue.isObject())
        return;
    const QJsonObject audio = audioValue.toObject();
    if (const QJsonValue data = audio.value(QLatin1StringView("data")); isJsonPresent(data)) {
        if (const auto bytes = decodeBase64Loosely(jsonTextForm(data)))
            m_result.audioBytes += *bytes;
    }
    if (const QJsonValue transcript = audio.value(QLatin1StringView("transcript")); isJsonPresent(transcript))
        m_result.transcript += jsonTextForm(transcript);
}

} // namespace PromptEngine
