/*
 * Turns media that a model returned into files: Base64 text or raw bytes go in, the path of the
 * written file comes out. Text is decoded strictly; audio is then sorted by its first bytes alone,
 * and headerless samples get a WAV header before they are written. Both routes end in
 * saveGenerated, whose exceptions the savers catch, log and turn into an empty optional. The
 * coroutines at the end wrap the plain savers for callers that await a task.
 */
#include "returned_media.h"

#include "custom_code/actions/user_folders.h"
#include "log_categories.h"

#include <QtEndian>

namespace PromptEngine {

namespace {

// Sync, a known MPEG version, layer III, a usable bit rate (not "free", not the bad
// index), a known sample rate and no reserved emphasis.
bool isMp3FrameHeader(const QByteArray &bytes)
{
    // The tests are this narrow because bytes that fail them are taken for raw samples, and raw
    // samples can also begin with 0xFF. The bytes FF FB 90 00 pass: FB gives version bits 3 and
    // layer bits 1, 90 gives bit rate index 9 and sample rate index 0.
    if (bytes.size() < 4)
        return false;
    const auto b1 = quint8(bytes[1]), b2 = quint8(bytes[2]), b3 = quint8(bytes[3]);
    const bool sync = quint8(bytes[0]) == 0xFF && (b1 & 0xE0) == 0xE0;
    const bool version = ((b1 >> 3) & 0x3) != 0x1;
    const bool layer3 = ((b1 >> 1) & 0x3) == 0x1;
    const int bitrate = b2 >> 4;
    const bool rate = ((b2 >> 2) & 0x3) != 0x3;
    const bool emphasis = (b3 & 0x3) != 0x2;
    return sync && version && layer3 && bitrate != 0 && bitrate != 0xF && rate && emphasis;
}

void appendLe32(QByteArray &out, quint32 value)
{
    // qToLittleEndian fixes the byte order whatever the host's, as the WAV fields need.
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

QString saveGenerated(const QByteArray &bytes, qint64 chatId, const QString &category, qint64 promptId,
                      const QString &modelId, const QString &extension)
{
    const QString folder = orvaneUserFolderNow(kOrvaneMediaFolder) + QLatin1Char('/') + QString::number(chatId)
                           + QLatin1Char('/') + category;
    makeFolder(folder);
    // A "/" left in the model id would name another folder level instead of being part of the file
    // name.
    QString model = modelId;
    model.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = folder + QStringLiteral("/gen_") + QString::number(promptId) + QLatin1Char('_') + model
                         + QLatin1Char('.') + extension;
    writeWholeFile(path, bytes);
    return path;
}

} // namespace

QString _audioKind(const QByteArray &bytes)
{
    if (bytes.startsWith("RIFF"))
        return QStringLiteral("wav");
    if (bytes.startsWith("ID3") || isMp3FrameHeader(bytes))
        return QStringLiteral("mp3");
    return QStringLiteral("pcm");
}

QByteArray _wrapPcm16AsWav(const QByteArray &samples)
{
    const auto n = quint32(samples.size());
    QByteArray wav;
    wav.reserve(44 + samples.size());
    wav.append("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, so it is 44 - 8 = 36 plus the
    // samples. One second of audio, 48000 bytes, gives 48036 here and 48000 in the data field.
    appendLe32(wav, n + 36);
    wav.append("WAVEfmt ");
    appendLe32(wav, 16);    // format chunk size
    appendLe16(wav, 1);     // PCM
    appendLe16(wav, 1);     // mono
    appendLe32(wav, 24000); // samples per second
    appendLe32(wav, 48000); // bytes per second
    appendLe16(wav, 2);     // bytes per frame
    appendLe16(wav, 16);    // bits per sample
    wav.append("data");
    appendLe32(wav, n);
    wav.append(samples);
    return wav;
}

std::optional<QByteArray> decodeBase64Strictly(QString text, bool urlSafe)
{
    if (urlSafe) {
        text.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
        // The strict decoder demands a length divisible by four. "-_8" becomes "+/8" and then
        // "+/8=", which decodes to the bytes FB FF.
        while (text.size() % 4 != 0)
            text += QLatin1Char('=');
    }
    // toLatin1 gives no defined result for characters beyond Latin-1, so they are turned away
    // before the conversion.
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding
                                                                      | QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without an error, so callers test for empty bytes themselves.
    if (!result)
        return std::nullopt;
    return *result;
}

std::optional<QString> saveReturnedImageNow(const QString &dataUrl, qint64 chatId, qint64 promptId,
                                            const QString &modelId)
{
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // White space counts as an error in strict decoding, hence the trim; a line break inside the
    // data still fails.
    const auto bytes = decodeBase64Strictly(dataUrl.mid(comma + 1).trimmed(), false);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    try {
        return saveGenerated(*bytes, chatId, QStringLiteral("orvane_images"), promptId, modelId, QStringLiteral("png"));
    } catch (const std::exception &error) {
        qCInfo(lcFiles).noquote()
            << QStringLiteral("Returned image of %1 not saved: %2").arg(modelId, QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<QString> saveReturnedAudioNow(const QString &base64, qint64 chatId, qint64 promptId,
                                            const QString &modelId)
{
    QString text = base64;
    // A data URL without a comma keeps its prefix, and the ":" then makes the decoding fail.
    if (text.startsWith(QStringLiteral("data:"))) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), 1);
        if (comma > 0)
            text = text.mid(comma + 1);
    }
    const auto bytes = decodeBase64Strictly(text.trimmed(), true);
    if (!bytes)
        return std::nullopt;
    return saveReturnedAudioBytesNow(*bytes, chatId, promptId, modelId);
}

std::optional<QString> saveReturnedAudioBytesNow(const QByteArray &bytes, qint64 chatId, qint64 promptId,
                                                 const QString &modelId)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const QString kind = _audioKind(bytes);
    try {
        if (kind == QLatin1String("mp3"))
            return saveGenerated(bytes, chatId, QStringLiteral("orvane_audio"), promptId, modelId, kind);
        return saveGenerated(kind == QLatin1String("pcm") ? _wrapPcm16AsWav(bytes) : bytes, chatId,
                             QStringLiteral("orvane_audio"), promptId, modelId, QStringLiteral("wav"));
    } catch (const std::exception &error) {
        qCInfo(lcFiles).noquote()
            << QStringLiteral("Returned audio of %1 not saved: %2").arg(modelId, QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// Arguments come by value so that the coroutine frame owns them; a reference could outlive what
// the caller passed. Nothing is awaited inside, so the save runs straight through.
QCoro::Task<std::optional<QString>> _saveReturnedImage(QString dataUrl, qint64 chatId, qint64 promptId,
                                                       QString modelId)
{
    co_return saveReturnedImageNow(dataUrl, chatId, promptId, modelId);
}

QCoro::Task<std::optional<QString>> _saveReturnedAudio(QString base64, qint64 chatId, qint64 promptId,
                                                       QString modelId)
{
    co_return saveReturnedAudioNow(base64, chatId, promptId, modelId);
}

QCoro::Task<std::optional<QString>> _saveReturnedAudioBytes(QByteArray bytes, qint64 chatId, qint64 promptId,
                                                            QString modelId)
{
    co_return saveReturnedAudioBytesNow(bytes, chatId, promptId, modelId);
}

} // namespace PromptEngine
