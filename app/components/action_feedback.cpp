/*
 * Puts a failed action's text on the screen and ties the closing of an overlay to the result of
 * its save.
 */
#include "action_feedback.h"

#include "tessel/internationalization.h"
#include "tessel/modal_overlay.h"
#include "tessel/notice_bar.h"

QString failureText(const QWidget *context, const ActionResult &result)
{
    if (result.textKey().isEmpty())
        return result.message();
    return TsLocalizations::of(context).getText(result.textKey());
}

void reportFailure(QWidget *context, const ActionResult &result)
{
    if (!result && context)
        showNoticeSnackBar(context, failureText(context, result));
}

QCoro::Task<bool> saveThenClose(QPointer<QWidget> content, std::function<QCoro::Task<ActionResult>()> save)
{
    const ActionResult saved = co_await save();
    // The content may be destroyed while the save is awaited; the result is still returned then,
    // but nothing is shown or closed.
    if (!content)
        co_return saved.ok();
    if (!saved) {
        reportFailure(content, saved);
        co_return false;
    }
    if (ModalOverlay *overlay = ModalOverlay::of(content))
        overlay->done(1);
    co_return true;
}
