#pragma once

#include "audio_player.h"
#include "tessel/ts_look.h"

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class TesselIconButton;

// Plays one saved audio file: a play/pause button, the file's name and the playback
// position. The file is opened on the first press and resumed after that; a new path
// stops and releases the player and starts over with a fresh one.
class LocalAudioPlayer : public QWidget, public TsLook
{
    Q_OBJECT
public:
    LocalAudioPlayer(int height, QString path, QWidget *parent = nullptr);
    ~LocalAudioPlayer() override;

    void setPath(const QString &path);
    QString path() const { return m_path; }
    void refresh();

    bool isPlaying() const { return m_isPlaying; }
    bool isOpened() const { return m_isOpened; }
    TesselIconButton *toggleButton() const { return m_button; }
    QString positionText() const;

    // A playback position as "mm:ss": minutes within the hour, seconds within the minute.
    static QString _fmt(qint64 positionMs);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyLook() override;
    void makePlayer();
    void releasePlayer();
    void _toggle();

    QString m_path;
    std::unique_ptr<AudioPlayer> m_player;
    bool m_isPlaying = false;
    bool m_isOpened = false;
    qint64 m_positionMs = 0;
    TesselIconButton *m_button;
    QLabel *m_name;
    QLabel *m_position;
};
