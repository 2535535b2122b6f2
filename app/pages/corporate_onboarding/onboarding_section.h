#pragma once

#include "tessel/async_press.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_button.h"
#include "tessel/ts_look.h"

#include <QPointer>
#include <QWidget>

class CorporateOnboarding;
class CorporateOnboardingModel;
class QLabel;
class QVBoxLayout;
class TesselIconButton;

// The wizard's blue action button: 40 high, filled in the brand blue, white text.
TsButtonOptions onboardingButtonOptions(const TesselTheme &theme, int fontSize = 16);
// A plain label of the wizard; its look comes from the section's applyLook.
QLabel *onboardingLabel(QWidget *parent, bool wrap = false);
// Fills the widget's background with the colour.
void fillBackground(QWidget *widget, const QColor &color);
// A horizontal line one pixel high; fillBackground gives it its colour.
QWidget *onboardingDivider(QWidget *parent);

// One step's part of the wizard's card: a back arrow at its top left, then the step's
// own content in a column. The section reads and writes the page's model; a step change
// goes through the page so the whole wizard follows.
class OnboardingSection : public QWidget, public TsLook
{
    Q_OBJECT
public:
    OnboardingSection(CorporateOnboarding *page, int backToStep);

    TesselIconButton *backButton() const { return m_back; }

    // Texts, colours and fonts of the step; each step calls it once it is built.
    void applyLook() override = 0;
    // Re-applies what follows the model.
    virtual void refresh() { }

protected:
    CorporateOnboardingModel *model() const;
    CorporateOnboarding *page() const { return m_page; }
    QVBoxLayout *column() const { return m_column; }
    QString text(const QString &key) const;
    // Shows another step (the page refreshes); nothing once the page has gone.
    void goToStep(int step);
    // The back arrow's own action; by default the step given at construction.
    virtual QCoro::Task<void> back();

private:
    QPointer<CorporateOnboarding> m_page;
    int m_backToStep;
    QVBoxLayout *m_column;
    TesselIconButton *m_back;
};
