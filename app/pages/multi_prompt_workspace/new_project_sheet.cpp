/*
 * Paints a bottom sheet that asks for a project name and hands it to the save function given by
 * the caller. The sheet does its own hit testing: a release over the save button starts save() as
 * a guarded press, and a release elsewhere drops the keyboard focus. save() runs the store through
 * saveThenClose and sets m_closed once that reports the sheet closed, after which further calls
 * return at once.
 */
#include "pages/multi_prompt_workspace/new_project_sheet.h"

#include "components/action_feedback.h"
#include "components/button5_widget.h"
#include "components/text_field4_widget.h"
#include "tessel/async_press.h"
#include "tessel/internationalization.h"
#include "tessel/tessel_theme.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

NewProjectSheet::NewProjectSheet(Save store, QWidget *parent) : QWidget(parent), m_store(std::move(store))
{
    setObjectName(QStringLiteral("newProjectSheet"));
    // Both models are members of the sheet, which owns them, so the views are told not to dispose
    // of them.
    m_fieldModel.disposeWithView = false;
    m_buttonModel.disposeWithView = false;
    m_field = new TextField4(&m_fieldModel, QString(), QString(),
                             TsLocalizations::of(this).getText(QStringLiteral("12wqt4e4")), this);
    m_field->input()->setMaxLength(60);
    m_save = new Button5(&m_buttonModel, QStringLiteral("primary"), QStringLiteral("large"), this);
    m_save->setObjectName(QStringLiteral("saveProject"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setAttribute(Qt::WA_TransparentForMouseEvents); // the sheet is its tap area

    m_handle = new QWidget(this);
    m_handle->setFixedSize(40, 4);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(m_handle, 0, Qt::AlignHCenter);
    layout->addWidget(m_field);
    layout->addWidget(m_save);
    // Uses m_handle and m_field, so it has to come after both are built.
    applyLook();
}

void NewProjectSheet::applyLook()
{
    // Set again at each switch, so that the handle takes the new palette under its sheet.
    m_handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(TesselTheme::brandBlue().name()));
    m_field->setTexts(TsLocalizations::of(this).getText(QStringLiteral("97jz1en2")), QString(), QString());
}

QCoro::Task<> NewProjectSheet::save()
{
    if (m_closed)
        co_return;
    // The store and the name are copied before the wait, since the sheet may be destroyed while
    // the save runs. The name goes over as typed, untrimmed and possibly empty, so judging it
    // falls to the store.
    const Save store = m_store;
    const QString name = m_field->input()->text();
    const std::function<QCoro::Task<ActionResult>()> saving = [store, name] { return store(name); };
    const QPointer<QWidget> self(this);
    const bool closed = co_await saveThenClose(self, saving);
    // After the wait, the sheet is touched only if it still exists. A save that did not close it
    // leaves m_closed false, so the user can try again.
    if (self && closed)
        static_cast<NewProjectSheet *>(self.data())->m_closed = true;
}

void NewProjectSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    const QRectF area(rect());
    ground.addRoundedRect(area, 24, 24);
    ground.addRect(area.adjusted(0, 24, 0, 0)); // only the top corners are round
    // simplified() merges the two overlapping shapes into one outline. Under the path's default
    // odd-even fill, the area they share would otherwise count twice and stay empty.
    painter.fillPath(ground.simplified(), TesselTheme::of(this).secondaryBackground());
}

void NewProjectSheet::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press also makes Qt send the matching release here, where the save button is
    // hit-tested.
    event->accept(); // a tap on the sheet never reaches the overlay that dismisses it
}

void NewProjectSheet::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_save->geometry().contains(event->position().toPoint())) {
        startGuardedPress(
            m_save, [this] { return save(); }, {}, QStringLiteral("Save new project"));
        return;
    }
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}
