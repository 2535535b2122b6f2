#pragma once

#include "tessel/tessel_theme.h"

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <optional>

class QLabel;
class TsSpinner;

// One notice: its text, colours, how long it stays, and whether a spinner leads it.
struct NoticeContent
{
    QString text;
    QColor textColor;
    QColor background;
    int durationMs = 4000;
    bool showSpinner = false;
    QColor spinnerColor{}; // invalid: the spinner's own default colour

    // The plain default look at the context: light text on dark, dark text on light.
    static NoticeContent plain(const QWidget *context, const QString &text, int durationMs);
};

// The strip along the bottom of the main window that shows one notice at a time. It is
// made on the first notice. Notices queue: a new one waits until the shown one ends
// (its time runs out or hideNotice() is called), then shows for its own time. A caller
// that wants its notice shown at once hides the current one first.
class NoticeBarHost : public QWidget
{
    Q_OBJECT
public:
    // The host of the application's main window (without one: of the context's window),
    // made when missing; none when there is no window.
    static NoticeBarHost *forContext(QWidget *context);

    void showNotice(const NoticeContent &notice);
    void showNotice(const QString &text, const QColor &textColor, const QColor &background, int durationMs);
    // Ends the shown notice; the next queued one, if any, shows.
    void hideNotice();

    bool isShowing() const { return isVisible(); }
    int queuedCount() const { return int(m_queue.size()); }
    QString text() const;
    QColor textColor() const;
    QColor backgroundColor() const;
    int durationMs() const { return m_timer.interval(); }
    // The spinner that leads the text, or null while the shown notice has none.
    TsSpinner *spinner() const;

    // The orange of the standard notice, the theme's secondary colour in both brightnesses.
    static QColor noticeBackground() { return TesselTheme::light().secondary(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NoticeBarHost(QWidget *window);
    void present(const NoticeContent &notice);
    void placeAtBottom();

    QLabel *m_label;
    TsSpinner *m_spinner;
    QTimer m_timer;
    std::deque<NoticeContent> m_queue;
};

// Shows the text in the theme's primary text colour on orange at the bottom of the
// context's window for the given time (the standard notice time when none is given),
// after the notices already waiting.
void showNoticeSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs = {});
// The same in the plain default look (light text on dark, dark text on light).
void showPlainSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs = {});
// The same on the theme's error colour.
void showErrorSnackBar(QWidget *context, const QString &text, std::optional<int> durationMs = {});

// Makes the notice bar the place where notices from below the interface (sign-in and
// the like) are shown, in the plain look.
void installNoticeBarSink();
