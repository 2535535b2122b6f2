#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

// Runs the change handlers of one control that the user sets rather than presses (a
// switch, a drop-down), so that the user's last choice wins: unlike a second press of a
// button, a second change is never ignored. Changes run one at a time, in the order made.
// A change made while another runs waits for it, in place of any change still waiting,
// so of several quick changes the first and the last run, and the last is what is finally
// stored; a waiting change still runs when the control has gone. The helper never touches
// what the control shows: a change shows its choice, and what is stored again when storing
// failed. A change that throws is told as a failed press is (tellHandlerOutcome,
// async_press.h); failures it expects it reports itself. The end of the program's tasks is
// no failure, and a change still waiting then no longer starts.
class LatestChoice
{
public:
    using Change = std::function<QCoro::Task<void>()>;

    // `control` tells the failures while it lives; `what` names it in the log.
    LatestChoice(QWidget *control, QString what);
    LatestChoice(const LatestChoice &) = delete;
    LatestChoice &operator=(const LatestChoice &) = delete;

    // Starts `change` now when no change of the control runs; otherwise keeps it, in place
    // of the one kept before, until the running one has ended.
    void choose(Change change);

private:
    struct Queue;
    static QCoro::Task<> run(std::shared_ptr<Queue> queue, Change change);

    std::shared_ptr<Queue> m_queue;
};
