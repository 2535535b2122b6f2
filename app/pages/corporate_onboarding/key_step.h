#pragma once

#include "pages/corporate_onboarding/onboarding_section.h"

#include <QStringList>

class ApiInput;
class ApiInputModel;
class QAbstractButton;
class QLabel;

// Step 4: the company's management key for the routing service. "Save & Continue" hands
// it to the service (a blank key is refused before any call) and shows the Ready step;
// "Skip for now" goes to the workspace without a key. The key stays only in the input.
class KeyStep : public OnboardingSection
{
    Q_OBJECT
public:
    explicit KeyStep(CorporateOnboarding *page);
    ~KeyStep() override;

    void applyLook() override;

    ApiInput *keyInput() const { return m_input; }
    QAbstractButton *skipButton() const { return m_skip; }
    TsButton *saveButton() const { return m_save; }

private:
    void placeKeyInput();
    QCoro::Task<void> saveKey();
    void skip();

    QLabel *m_lock;
    QLabel *m_securityNote;
    QLabel *m_title;
    QLabel *m_explanation;
    QWidget *m_panel;
    ApiInput *m_input = nullptr;
    QStringList m_inputTexts; // the label and hint m_input was made with
    QWidget *m_divider;
    QAbstractButton *m_skip;
    TsButton *m_save;
};
