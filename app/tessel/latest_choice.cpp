/*
 * Runs the asynchronous changes of one control in turn. choose() starts the run() loop when none
 * is active, and otherwise puts its change in the queue's one waiting slot, which the loop looks
 * into after each change.
 */
#include "latest_choice.h"

#include "detached_task.h"
#include "log_categories.h"
#include "task_end.h"
#include "tessel/async_press.h"

#include <exception>
#include <utility>

// Shared by the control and the changes it started, so that a kept change outlives it.
struct LatestChoice::Queue
{
    QPointer<QWidget> control;
    QString what;
    bool running = false;
    Change waiting; // empty: none
};

LatestChoice::LatestChoice(QWidget *control, QString what) : m_queue(std::make_shared<Queue>())
{
    m_queue->control = control;
    m_queue->what = std::move(what);
}

void LatestChoice::choose(Change change)
{
    if (m_queue->running) {
        m_queue->waiting = std::move(change);
        return;
    }
    m_queue->running = true;
    launchDetached(run(m_queue, std::move(change)), m_queue->what + QStringLiteral(" change:"));
}

QCoro::Task<> LatestChoice::run(std::shared_ptr<Queue> queue, Change change)
{
    while (change) {
        std::exception_ptr error;
        try {
            co_await change();
        } catch (...) {
            error = std::current_exception();
        }
        tellHandlerOutcome(queue->control, queue->what + QStringLiteral(" change"), error);
        change = std::exchange(queue->waiting, Change());
        if (change && TaskEnd::reached()) {
            qCDebug(lcUi).noquote() << queue->what + QStringLiteral(" change not started: the program is ending");
            change = Change();
        }
    }
    // Nothing suspends between finding the slot empty and this line, so no choose() can come in
    // between and leave a change waiting with no loop to run it.
    queue->running = false;
}
