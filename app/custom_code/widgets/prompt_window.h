#pragma once

#include "custom_code/widgets/elided_label.h"
#include "custom_code/widgets/pane_inputs.h"
#include "custom_code/widgets/prompt_window_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

class AnswerView;
class LocalAudioPlayer;
class LocalImageView;
class PaneStatusBar;
class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class TsButton;

// One answer pane: the model's name, a pulsing status bar, the exchange counter with its
// arrows, and a scrolling body with the awaited question, the image, audio or video of
// the shown exchange, the exchange itself, the saved table file and "Copy Text".
// setInputs() touches only what changed; the answer is laid out again only when the
// shown exchange's text or the pane's width changed.
class PromptWindow : public QWidget, public TsLook
{
    Q_OBJECT
public:
    PromptWindow(const PaneInputs &inputs, int width, QWidget *parent = nullptr);
    ~PromptWindow() override;

    void setInputs(const PaneInputs &inputs, int width);
    const PaneInputs &inputs() const { return m_inputs; }
    PromptWindowModel &model() { return *m_model; }
    void refresh();

    // One exchange older (down) or newer (up); nothing at either end.
    void showOlder();
    void showNewer();

    // What the pane shows now, for tests and the accessibility tree.
    QString titleText() const;
    QString counterText() const;
    QString shownExchange() const; // "" when there is none at the index
    QColor statusColor() const;
    AnswerView *answerView() const { return m_answer; }
    LocalImageView *imageView() const { return m_image; }
    LocalAudioPlayer *audioView() const { return m_audio; }
    QWidget *videoView() const { return m_video; }
    QWidget *savedTableRow() const { return m_tableRow; }
    QLabel *savedTableName() const { return m_tableName; }
    QLabel *savedTableCaption() const { return m_tableCaption; }
    TsButton *copyButton() const { return m_copy; }
    QLabel *questionLabel() const { return m_question; }
    QLabel *saveErrorLabel() const { return m_saveError; }
    // How many times an answer was laid out (a refresh that changes nothing adds none).
    int answerLayouts() const { return m_answerLayouts; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildTableRow();
    // The theme's colours and fonts and the texts of the language in force, the shown
    // answer included.
    void applyLook() override;
    void refreshMedia(const QString &type, const QString &media);
    void refreshAnswer();
    void startAnimations();
    int answerWidth() const;
    friend QCoro::Task<void> copyShownExchange(QPointer<PromptWindow> pane);

    PaneInputs m_inputs;
    int m_width;
    std::unique_ptr<PromptWindowModel> m_model;
    bool m_firstShown = false;

    PaneStatusBar *m_statusBar;
    ElidedLabel *m_title;
    QToolButton *m_down;
    QLabel *m_counter;
    QToolButton *m_up;
    QScrollArea *m_body;
    QWidget *m_bodyContent;
    QLabel *m_question;
    QLabel *m_saveError;
    LocalImageView *m_image;
    LocalAudioPlayer *m_audio;
    QWidget *m_video = nullptr; // a TesselVideoPlayer
    AnswerView *m_answer;
    QWidget *m_tableRow;
    ElidedLabel *m_tableName;
    ElidedLabel *m_tableCaption;
    TsButton *m_copy;

    QVariantAnimation *m_titleFade = nullptr;

    // What the answer view was last laid out from.
    QString m_laidOutText;
    int m_laidOutWidth = -1;
    bool m_laidOutDark = false;
    int m_answerLayouts = 0;
};
