#pragma once

#include "tessel/tessel_model.h"
#include "tessel/ts_look.h"

#include <QWidget>

class QLabel;

class FeatureItemModel : public TesselModel
{
};

// One feature line of a plan: an orange check circle and the text ("All 16 AIs" when
// empty).
class FeatureItem : public QWidget, public TsLook
{
    Q_OBJECT
public:
    FeatureItem(FeatureItemModel *provided, const QString &text, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

    void applyLook() override;

private:
    TesselModelRef<FeatureItemModel> m_model;
    QLabel *m_icon;
    QLabel *m_text;
};
