#pragma once

#include "tessel/tessel_model.h"
#include "tessel/ts_look.h"

#include <QWidget>

class QLabel;

class StepNodeModel : public TesselModel
{
};

// One node of the wizard's step indicator: a 45-pixel circle with a green border, blue
// while its step is shown, bright green with a check mark once passed, grey before,
// and its label under it. It takes no taps.
class StepNode : public QWidget, public TsLook
{
    Q_OBJECT
public:
    enum class State { Active, Done, Pending };

    // An empty label shows "Plan".
    StepNode(StepNodeModel *provided, QString label, int stepNumber, int currentStep, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setCurrentStep(int currentStep);
    State state() const;
    QString label() const;

    void applyLook() override;

private:
    class Circle;

    TesselModelRef<StepNodeModel> m_model;
    int m_stepNumber;
    int m_currentStep;
    Circle *m_circle;
    QLabel *m_label;
};
