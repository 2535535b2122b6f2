#pragma once

#include "audio_player.h"

class QAudioOutput;
class QMediaPlayer;

// The audio player of the desktop, over the media backend.
class MediaAudioPlayer final : public AudioPlayer
{
    Q_OBJECT
public:
    MediaAudioPlayer();
    ~MediaAudioPlayer() override;

    bool open(const QString &localPath) override;
    void play() override;
    void pause() override;
    void release() override;

    static AudioPlayerFactory factory();

private:
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};
