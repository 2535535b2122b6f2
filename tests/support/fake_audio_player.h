#pragma once

#include "audio_player.h"

#include <QString>
#include <QStringList>
#include <memory>

// What every fake player of a test was asked to do, shared by all players it made.
struct AudioPlayerLog
{
    QStringList opened;
    int plays = 0;
    int pauses = 0;
    int releases = 0;
    bool openResult = true;
};

// An audio player that plays nothing and records its calls; the test sends position
// and finished signals itself.
class FakeAudioPlayer final : public AudioPlayer
{
    Q_OBJECT
public:
    explicit FakeAudioPlayer(std::shared_ptr<AudioPlayerLog> log);

    bool open(const QString &localPath) override;
    bool play() override;
    void pause() override;
    void release() override;

    // A factory that makes fake players logging into `log`; the last one made is kept
    // in `latest`.
    static AudioPlayerFactory factory(std::shared_ptr<AudioPlayerLog> log, FakeAudioPlayer **latest = nullptr);

private:
    std::shared_ptr<AudioPlayerLog> m_log;
};
