/*
 * Puts the header above two equally wide scrolling columns that share one model owned by the page.
 * The first show event starts a single starter-credit claim, which runs detached from the page and
 * reports back through a signal if the page still exists. refresh() reaches the credit column
 * only.
 */
#include "payment_page_widget.h"

#include "backend/custom_cloud_functions/cloud_function_wrappers.h"
#include "corporate_plans_column.h"
#include "credit_column.h"
#include "detached_task.h"
#include "payment_header.h"
#include "tessel/page_scroller.h"
#include "tessel/tessel_theme.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both the viewport and the content leave their background unpainted, so the colour that
// applyLook() gives the page shows through.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *area = new PageScroller(content, parent);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

} // namespace

// The model comes first because both columns receive its raw pointer.
PaymentPage::PaymentPage(QWidget *parent)
    : QWidget(parent)
    , m_model(createModel<PaymentPageModel>(this))
    , m_header(new PaymentHeader(this))
    , m_credit(new CreditColumn(m_model.get(), this))
    , m_plans(new CorporatePlansColumn(m_model.get(), this))
{
    setObjectName(QStringLiteral("PaymentPage"));
    auto *columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(scrolling(m_credit, this), 1);
    columns->addWidget(scrolling(m_plans, this), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addLayout(columns, 1);
    applyLook();
}

PaymentPage::~PaymentPage()
{
    // Runs while the columns still exist: the QWidget base deletes child widgets only after this
    // body and the members are done.
    m_model->dispose();
}

void PaymentPage::applyLook()
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, TesselTheme::of(this).primaryBackground());
    setPalette(colours);
}

void PaymentPage::refresh()
{
    m_credit->refresh();
}

void PaymentPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again each time the page is shown after being hidden; the flag keeps the
    // claim to one per page object.
    if (m_claimStarted)
        return;
    m_claimStarted = true;
    // After the first frame; the answer is not used here: a granted credit shows through
    // the user document.
    QTimer::singleShot(0, this, [page = QPointer<PaymentPage>(this)] {
        // The page is a parameter, not a capture: parameters are copied into the coroutine's
        // frame, while captures would go with the lambda object when the timer callback returns.
        auto claim = [](QPointer<PaymentPage> page) -> QCoro::Task<> {
            co_await callClaimStarterCredit();
            if (page)
                emit page->starterCreditClaimEnded();
        };
        launchDetached(claim(page), QStringLiteral("starter credit:"));
    });
}

void PaymentPage::mousePressEvent(QMouseEvent *event)
{
    // A tap outside a field takes the keyboard focus away.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
