#pragma once

#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class ApiKeyCard;
class QLabel;
class TesselIconButton;
class UserProfileModel;

// The company's management key, for a "corp_admin" who opened it with "Manage Key": a
// close row, what the key is for, and the key card whose revoke is confirmed here. It
// shows itself only while the page model asks for it and the signed-in user is the
// company's admin, and never shows a stored key: the hint only tells whether the
// session holds one.
class KeyManagementPanel : public QWidget, public TsLook
{
    Q_OBJECT
public:
    explicit KeyManagementPanel(UserProfileModel *model, QWidget *parent = nullptr);

    // Re-applies the page model and the signed-in user's document.
    void refresh();

    ApiKeyCard *card() const { return m_card; }
    TesselIconButton *closeButton() const { return m_close; }
    // The hint the card is given: the key prefix and eight bullets, or "No Key Set".
    static QString keyHint(const QString &sessionKey);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> revoke();
    void fitExplanation();
    void applyLook() override;

    UserProfileModel *m_model;
    QLabel *m_closeText;
    TesselIconButton *m_close;
    QLabel *m_title;
    QLabel *m_explanation;
    QLabel *m_note;
    ApiKeyCard *m_card;
};
