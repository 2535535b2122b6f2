/*
 * Draws one numbered step of the wizard's indicator and derives its look from two numbers, the
 * node's own step and the current one. Nothing stores the resulting state: the circle asks state()
 * each time it paints. That is why setCurrentStep() and applyLook() just request a repaint.
 */
#include "step_node.h"

#include "tessel/tessel_theme.h"
#include "tessel/ts_icons.h"
#include "tessel/ts_label.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kDiameter = 45;

} // namespace

class StepNode::Circle : public QWidget
{
public:
    explicit Circle(StepNode *node) : QWidget(node), m_node(node) { setFixedSize(kDiameter, kDiameter); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TesselTheme &theme = TesselTheme::of(this);
        const StepNode::State state = m_node->state();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = state == State::Active ? TesselTheme::brandBlue()
            : state == State::Done                 ? TesselTheme::stepDone()
                                                   : TesselTheme::stepPending();
        painter.setPen(QPen(theme.primary(), 2));
        painter.setBrush(fill);
        // Half of the 2-pixel pen falls outside the outline, so the ellipse is drawn 43 pixels
        // wide to fill the 45 without being clipped.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (state == State::Done) {
            const QRectF box(QPointF(0, 0), QSizeF(15, 15));
            paintGlyph(painter, box.translated(rect().center() - box.center()), TsGlyph::Check, theme.primaryText(),
                       isRightToLeft());
            // The check mark replaces the number, so a passed step stops here.
            return;
        }
        // The border's pen is still set and would colour the number.
        painter.setPen(theme.primaryText());
        painter.setFont(theme.bodyMedium().font);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_node->m_stepNumber));
    }

private:
    // Also the circle's parent, which deletes it, so the pointer needs no guard.
    StepNode *m_node;
};

StepNode::StepNode(StepNodeModel *provided, QString label, int stepNumber, int currentStep, QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<StepNodeModel>(this, provided))
    , m_stepNumber(stepNumber)
    , m_currentStep(currentStep)
    , m_circle(new Circle(this))
    , m_label(new TsLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_circle, 0, Qt::AlignHCenter);
    column->addWidget(m_label, 0, Qt::AlignHCenter);
    setLabel(label);
    applyLook();
}

void StepNode::setLabel(const QString &label)
{
    m_label->setText(label.isEmpty() ? QStringLiteral("Plan") : label);
    // Read back from the label so that the "Plan" fallback reaches screen readers as well.
    setAccessibleName(m_label->text());
}

void StepNode::setCurrentStep(int currentStep)
{
    if (m_currentStep == currentStep)
        return;
    m_currentStep = currentStep;
    m_circle->update();
}

// Step 2 is Pending while the current step is 1, Active at 2 and Done at 3.
StepNode::State StepNode::state() const
{
    if (m_stepNumber == m_currentStep)
        return State::Active;
    return m_stepNumber < m_currentStep ? State::Done : State::Pending;
}

QString StepNode::label() const
{
    return m_label->text();
}

void StepNode::applyLook()
{
    const TesselTheme &theme = TesselTheme::of(this);
    TextStyleHelper::override(theme.bodyMedium(), {.color = theme.secondaryText(), .fontSize = 15}).applyTo(m_label);
    m_circle->update();
}
