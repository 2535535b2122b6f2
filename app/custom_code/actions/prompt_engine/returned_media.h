#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace PromptEngine {

// Images and audio that models return, saved into the chat's media folder as
// "ORVANE Media"/<chat id>/orvane_images/gen_<prompt id>_<model id>.png and
// "ORVANE Media"/<chat id>/orvane_audio/gen_<prompt id>_<model id>.<mp3|wav>, with every
// "/" of the model id turned into "_". A later save of the same prompt and model
// replaces the file. The savers never throw: any failure gives no path.

// "wav" (a RIFF file), "mp3" (an ID3 tag or a valid MPEG audio layer III frame header)
// or "pcm" (anything else: raw 16-bit little-endian mono samples at 24000 Hz).
QString _audioKind(const QByteArray &bytes);

// The samples behind a 44-byte WAV header for 24000 Hz mono 16-bit PCM.
QByteArray _wrapPcm16AsWav(const QByteArray &samples);

// Strict Base64 decoding: none for any character outside the alphabet or bad padding.
// With urlSafe, "-" and "_" stand for "+" and "/" and missing "=" signs are added first.
std::optional<QByteArray> decodeBase64Strictly(QString text, bool urlSafe);

std::optional<QString> saveReturnedImageNow(const QString &dataUrl, qint64 chatId, qint64 promptId,
                                            const QString &modelId);
std::optional<QString> saveReturnedAudioNow(const QString &base64, qint64 chatId, qint64 promptId,
                                            const QString &modelId);
std::optional<QString> saveReturnedAudioBytesNow(const QByteArray &bytes, qint64 chatId, qint64 promptId,
                                                 const QString &modelId);

// An image data URL; saved as ".png" whatever media type it names.
QCoro::Task<std::optional<QString>> _saveReturnedImage(QString dataUrl, qint64 chatId, qint64 promptId,
                                                       QString modelId);
// Base64 audio, bare or as a data URL.
QCoro::Task<std::optional<QString>> _saveReturnedAudio(QString base64, qint64 chatId, qint64 promptId,
                                                       QString modelId);
QCoro::Task<std::optional<QString>> _saveReturnedAudioBytes(QByteArray bytes, qint64 chatId, qint64 promptId,
                                                            QString modelId);

} // namespace PromptEngine
