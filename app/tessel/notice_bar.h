#pragma once

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;

// The strip along the bottom of the main window that shows one notice at a time. It is
// made on the first notice; a new notice replaces the one shown.
class NoticeBarHost : public QWidget
{
    Q_OBJECT
public:
    // The host of the application's main window (without one: of the context's window),
    // made when missing; none when there is no window.
    static NoticeBarHost *forContext(QWidget *context);

    void showNotice(const QString &text, const QColor &textColor, const QColor &background, int durationMs);
    void hideNotice();

    bool isShowing() const { return isVisible(); }
    QString text() const;
    QColor textColor() const;
    QColor backgroundColor() const;
    int durationMs() const { return m_timer.interval(); }

    static QColor noticeBackground() { return QColor::fromRgba(0xFFE99542); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NoticeBarHost(QWidget *window);
    void placeAtBottom();

    QLabel *m_label;
    QTimer m_timer;
};

// Shows the text in the theme's primary text colour on orange at the bottom of the
// context's window for the given time (the standard notice time when none is given),
// replacing a notice that is still shown.
void showNoticeSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs = {});

// Makes the notice bar the place where notices from below the interface (sign-in and
// the like) are shown.
void installNoticeBarSink();
