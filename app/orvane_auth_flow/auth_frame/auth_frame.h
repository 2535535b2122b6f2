#pragma once

#include "tessel/async_press.h"
#include "tessel/tessel_animations.h"
#include "tessel/ts_look.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

class AuthTextField;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TsButton;

// The frame the four sign-in pages share: a decorative gradient panel in the first half
// (only at 767 pixels or wider) and, centred in the other half, a card at most 570 wide
// with a header strip (logo and brand caption) above the page's column. The page fills
// the column through the add... calls, in order from top to bottom. Every text it adds
// is given by its key and follows a switch of language.
class AuthFrame : public QWidget, public TsLook
{
    Q_OBJECT
public:
    enum class CardEntrance { CreateAccount, LogIn, Slide };

    // captionKey: the text key of the brand caption. The card plays its page-load
    // animation, kept in `cardAnimation` (the page state's
    // "containerOnPageLoadAnimation").
    AuthFrame(const QString &captionKey, CardEntrance entrance, AnimationInfo &cardAnimation, QWidget *parent);

    QString text(const QString &key) const;

    QLabel *addTitle(const QString &key);
    QLabel *addSubtitle(const QString &key);
    QLabel *addText(const QString &key);
    AuthTextField *addTextField(const QString &labelKey, QLineEdit *input);
    AuthTextField *addPasswordField(const QString &labelKey, QLineEdit *input, std::function<void()> onToggleVisibility);
    TsButton *addButton(const QString &key, AsyncPressHandler onPressed, bool secondary = false);
    // A lead-in and link words; a press pushes the route at once (a 0 ms fade).
    QWidget *addLink(const QString &leadKey, const QString &linkKey, const QString &routeName, bool belowColumn = false);
    void addDivider();
    void addWidget(QWidget *widget, Qt::Alignment alignment = {});

    QWidget *decorativePanel() const { return m_panel; }
    QWidget *card() const { return m_card; }
    // Gives the keyboard focus to the page's first field once the page shows.
    void focusOnOpen(QWidget *field);

    static constexpr int kPanelMinWindowWidth = 767;
    static constexpr int kCardMaxWidth = 570;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyLook() override;
    // Keeps a text of the page to be read again in each language.
    void keepText(QWidget *widget, const std::function<void()> &show);

    QWidget *m_panel;
    QWidget *m_card;
    QVBoxLayout *m_column;
    QVBoxLayout *m_belowColumn;
    QLabel *m_caption;
    QList<QPointer<QLabel>> m_labels;
    QList<std::pair<QPointer<QWidget>, std::function<void()>>> m_texts;
    QPointer<QWidget> m_firstField;
};

// The effects of the card's entrance.
QList<AnimationEffect> authCardEffects(AuthFrame::CardEntrance entrance);
