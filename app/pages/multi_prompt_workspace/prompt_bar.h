#pragma once

#include "tessel/ts_look.h"
#include "tessel/ts_plain_text_field.h"
#include "tessel/util/uploaded_file.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

// The prompt field: 1 to 5 lines, scrolling beyond; Enter inserts a line break. It holds
// plain text only, each paragraph in its own text's direction.
class PromptField : public TsPlainTextField
{
    Q_OBJECT
public:
    explicit PromptField(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The height that shows `lines` lines of the field's font.
    int heightForLines(int lines) const;
    // The hint shown while the field is empty, inset from both ends in either reading
    // direction (the toolkit's own hint touches the end edge in right to left).
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
};

// The bottom of the workspace: the strip of pending attachments (shown while there are
// any) above one row of the "+" button, the prompt field and the send button.
class PromptBar : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit PromptBar(QWidget *parent = nullptr);

    PromptField *field() const { return m_field; }
    QToolButton *attachButton() const { return m_attach; }
    QToolButton *sendButton() const { return m_send; }
    QWidget *attachmentStrip() const { return m_strip; }

    // Shows these attachments (only rebuilt when they changed).
    void setAttachments(const QList<TsUploadedFile> &files);
    void applyLook() override;

signals:
    void attachRequested();
    void sendRequested();
    void removeRequested(const TsUploadedFile &file);

private:
    QWidget *tileFor(const TsUploadedFile &file);

    QList<TsUploadedFile> m_shown;
    QScrollArea *m_strip;
    QHBoxLayout *m_tiles;
    QToolButton *m_attach;
    PromptField *m_field;
    QToolButton *m_send;
};
