#pragma once

#include "components/new_session/new_session_model.h"

#include <QWidget>

// The blue "New Session" pill: one line of text in a 35-pixel-high box with square
// corners. It handles no taps; the caller wraps it in its own tap area.
class NewSession : public QWidget
{
    Q_OBJECT
public:
    explicit NewSession(QString text = {}, QWidget *parent = nullptr);
    // With the model the parent's model owns (see wrapWithModel).
    NewSession(NewSessionModel *model, QString text, QWidget *parent = nullptr);

    void setText(const QString &text);
    // The text shown: the given one, or "New Session" when that is empty.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TesselModelRef<NewSessionModel> m_model;
    QString m_text;
};
