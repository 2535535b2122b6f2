#pragma once

#include "audio_player.h"

class QAudioOutput;
class QMediaPlayer;

// The audio player of the desktop, over the media backend. Where the machine has no
// audio output, opening and playing fail: the backend would end the process.
class MediaAudioPlayer final : public AudioPlayer
{
    Q_OBJECT
public:
    MediaAudioPlayer();
    ~MediaAudioPlayer() override;

    bool open(const QString &localPath) override;
    bool play() override;
    void pause() override;
    void release() override;

    // Whether the machine has an audio output to play sound on.
    static bool hasAudioOutput();

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};
