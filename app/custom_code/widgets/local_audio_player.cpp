/*
 * Drives one audio player from a single button and shows the file name and position. Two flags
 * steer it: m_isOpened decides between opening and resuming, m_isPlaying between pausing and
 * starting. Presses go through _toggle, player signals through the connections made in makePlayer,
 * and refresh brings the widgets in line with the state. setPath swaps the player when the file
 * changes after use.
 */
#include "local_audio_player.h"

#include "platform_services.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_icon_button.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LocalAudioPlayer::LocalAudioPlayer(int height, QString path, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(height);
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    m_button = new TesselIconButton(
        {TsIcon{TsGlyph::Play, 32, {}}},
        [this]() -> QCoro::Task<void> {
            _toggle();
            co_return;
        },
        QString(), this);
    row->addWidget(m_button);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    m_name = new TsLabel(this);
    m_position = new TsLabel(this);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addStretch();
    column->addWidget(m_name);
    column->addWidget(m_position);
    column->addStretch();
    row->addLayout(column, 1);
    // The labels and the button must exist by now, because setPath and applyLook both end in
    // refresh, which uses them.
    makePlayer();
    setPath(path);
    applyLook();
}

LocalAudioPlayer::~LocalAudioPlayer()
{
    releasePlayer();
}

void LocalAudioPlayer::makePlayer()
{
    // There may be no player to be had; the widget still shows the name, and a press does nothing.
    m_player = PlatformServices::makeAudioPlayer();
    if (!m_player)
        return;
    // m_isOpened stays true at the end of the file, so the next press calls play() and not open().
    connect(m_player.get(), &AudioPlayer::finished, this, [this] {
        m_isPlaying = false;
        refresh();
    });
    connect(m_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 positionMs) {
        m_positionMs = positionMs;
        m_position->setText(positionText());
    });
}

void LocalAudioPlayer::releasePlayer()
{
    if (!m_player)
        return;
    // Disconnected first, so that no signal sent during the release reaches this widget, which may
    // be in its destructor.
    m_player->disconnect(this);
    m_player->release();
    m_player.reset();
}

void LocalAudioPlayer::setPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    // Setting the same path again leaves a running playback alone.
    if (trimmed != m_path && (m_isOpened || m_isPlaying)) {
        // Otherwise the next press would resume the first file under the new one's name.
        releasePlayer();
        makePlayer();
        m_isOpened = false;
        m_isPlaying = false;
        m_positionMs = 0;
    }
    m_path = trimmed;
    refresh();
}

QString LocalAudioPlayer::positionText() const
{
    return _fmt(m_positionMs);
}

QString LocalAudioPlayer::_fmt(qint64 positionMs)
{
    // 3725000 ms are 3725 s: 62 minutes wrap to 2 and 5 seconds remain, giving "02:05". A negative
    // position gives "00:00".
    const qint64 seconds = qMax<qint64>(positionMs, 0) / 1000;
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void LocalAudioPlayer::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.secondaryBackground());
    setPalette(palette);
    theme.bodyMedium().applyTo(m_name);
    theme.bodySmall().applyTo(m_position);
    refresh(); // the button's icon takes the theme's text colour
}

void LocalAudioPlayer::refresh()
{
    setVisible(!m_path.isEmpty());
    const TesselTheme &theme = TesselTheme::of(this);
    m_button->setConfiguration({TsIcon{m_isPlaying ? TsGlyph::Pause : TsGlyph::Play, 32, theme.primaryText()}});
    m_button->setAccessibleName(
        TsLocalizations::of(this).getText(m_isPlaying ? QStringLiteral("bx8afk8w") : QStringLiteral("o0w9o53z")));
    m_button->setToolTip(m_button->accessibleName());
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole path.
    const QString name = m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
    // The floor of 40 keeps part of the name while the label has little or no width, as before its
    // first layout.
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, qMax(m_name->width(), 40)));
    m_name->setToolTip(plainToolTip(name));
    m_position->setText(positionText());
}

void LocalAudioPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh(); // the file name is cut to the new width
}

void LocalAudioPlayer::_toggle()
{
    if (m_isPlaying) {
        if (m_player)
            m_player->pause();
        m_isPlaying = false;
        refresh();
        return;
    }
    // The file is looked up at each press that would start or resume, since it may have gone since
    // the path was set.
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile() || !m_player)
        return;
    if (m_isOpened) {
        if (!m_player->play())
            return; // nothing changes on screen
    } else {
        // No play() follows a successful open(), so the code relies on open() to start the
        // playback.
        if (!m_player->open(m_path))
            return; // nothing changes on screen
        m_isOpened = true;
    }
    // Reached only after success, so a failed start leaves the play icon and the flags as they
    // were.
    m_isPlaying = true;
    refresh();
}
