#pragma once

#include "components/api_key_card/api_key_card_model.h"
#include "tessel/tessel_model.h"
#include "tessel/ts_look.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class KeyField;
class QLabel;
class TapArea;

// A card for one provider key: a title with a status badge (green while the session
// holds a key, red while it holds none), an obscured key field that never shows a
// stored key, and the pills "Save key" and "Revoke Key". Neither pill is guarded: a
// second press while a call runs starts a second call.
class ApiKeyCard : public QWidget, public TsLook
{
    Q_OBJECT
public:
    ApiKeyCard(ApiKeyCardModel *model, QString hint, QString status, QString title,
               std::function<QCoro::Task<void>()> onRevoke, QWidget *parent = nullptr);
    ~ApiKeyCard() override;

    // The parent's new parameters (the hint follows the session key).
    void setParameters(const QString &hint, const QString &status, const QString &title);
    void refresh();

    ApiKeyCardModel *model() const { return m_model.get(); }
    KeyField *keyField() const { return m_field; }
    TapArea *saveButton() const { return m_save; }
    TapArea *revokeButton() const { return m_revoke; }
    QString titleText() const;
    QString badgeText() const;
    // True while the badge shows the success colours (the session holds a key).
    bool badgeShowsKey() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class StatusBadge;
    QCoro::Task<void> saveKey();
    QCoro::Task<void> revokeKey();
    void applyLook() override;

    TesselModelRef<ApiKeyCardModel> m_model;
    QString m_hint;
    QString m_status;
    QString m_title;
    std::function<QCoro::Task<void>()> m_onRevoke;
    QLabel *m_titleLabel;
    StatusBadge *m_badge;
    KeyField *m_field;
    TapArea *m_save;
    TapArea *m_revoke;
};
