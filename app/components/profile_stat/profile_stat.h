#pragma once

#include "components/profile_stat/profile_stat_model.h"
#include "tessel/ts_look.h"

#include <QWidget>

class QLabel;

// One stat tile of the profile: the label in a small caption style and below it the
// value in a larger semi-bold style.
class ProfileStat : public QWidget, public TsLook
{
    Q_OBJECT
public:
    ProfileStat(ProfileStatModel *model, const QString &label, const QString &value, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setValue(const QString &value);
    QString label() const;
    QString value() const;
    // Takes the colours and styles of the theme in force.
    void applyLook() override;

private:
    TesselModelRef<ProfileStatModel> m_model;
    QLabel *m_label;
    QLabel *m_value;
};
