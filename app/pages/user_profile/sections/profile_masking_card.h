#pragma once

#include "profile_section_card.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <memory>

class GeneratedTextField;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class TextFieldModelBase;
class TsButton;
class UserProfileModel;

// The masking card of the profile screen: the masking switch (saved in the
// preferences), the mask-word field with "Add" and the stored mask words, each with a
// close icon that removes it at once.
class ProfileMaskingCard : public ProfileSectionCard
{
    Q_OBJECT
public:
    explicit ProfileMaskingCard(UserProfileModel *model, QWidget *parent = nullptr);
    ~ProfileMaskingCard() override;

    // Re-applies the page model and the app state.
    void refresh();

    static constexpr int kMaxWordLength = 60;

    QCheckBox *maskingSwitch() const { return m_switch; }
    GeneratedTextField *wordField() const { return m_field; }
    TsButton *addButton() const { return m_add; }
    // The word rows as shown, in order.
    QList<QWidget *> wordRows() const { return m_rows; }

protected:
    void applyLook() override;

private:
    void showWords(const QStringList &words);

    UserProfileModel *m_model;
    std::unique_ptr<TextFieldModelBase> m_fieldModel;
    QLabel *m_title;
    QCheckBox *m_switch;
    GeneratedTextField *m_field;
    TsButton *m_add;
    QVBoxLayout *m_list;
    QList<QWidget *> m_rows;
    QStringList m_shownWords;
};
