#pragma once

#include "components/corp_card/plan_card_frame.h"
#include "corp_card_full_model.h"

class QLabel;

// A corporate plan card of fixed size: its title ("Team" when empty), its seat range in
// small type ("2-15 users" when empty) and its price ("$399" when empty) per month.
class CorpCardFULL : public PlanCardFrame
{
    Q_OBJECT
public:
    CorpCardFULL(CorpCardFULLModel *model, const QString &title, const QString &users, const QString &price,
                 QWidget *parent = nullptr);

    QString users() const { return m_users; }
    void applyLook() override;

private:
    TesselModelRef<CorpCardFULLModel> m_model;
    QString m_users;
    QLabel *m_usersLabel;
};
