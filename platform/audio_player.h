#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// A player of one local audio file at a time. Opening a file starts playback; play and
// pause resume and hold the opened file. Position and the end of the audio are reported
// by signal. After release() the player plays nothing and reports nothing.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    ~AudioPlayer() override = default;

    // False when the file cannot be opened or nothing can play it (no audio output);
    // playback failures that come later are reported by nothing: the player simply stays
    // silent.
    virtual bool open(const QString &localPath) = 0;
    // Resumes the opened file; false when there is none or nothing can play it.
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void release() = 0;

signals:
    void positionChanged(qint64 positionMs);
    void finished();
};

// Makes a new, independent player; every audio view owns its own.
using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;
