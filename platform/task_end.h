#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <stdexcept>

// The end of the program's tasks, one thread at a time. Until it comes, a wait of a task
// (an HTTP exchange, the next signal of an object, a pause, work handed to another
// thread, a request to the secret store) lasts until what it waits for happens. The host
// ends the tasks once its event loop has stopped: every such wait of the thread that is
// still pending resumes at once, as if what it waited for had failed or gone, and a wait
// begun afterwards ends at once. So a task still waiting when the program ends runs on
// to its end and frees itself, rather than being left suspended as the process exits.
namespace TaskEnd {

// Whether the tasks of the calling thread have been ended.
bool reached();
// Ends the tasks of the calling thread: runs every watch of the thread once, each of
// which resumes its waiter, which may start and end further waits.
void reach();
// Tests only: the tasks of every thread wait normally again.
void resetForTesting();

struct Watches;

} // namespace TaskEnd

// What a wait that the end of the tasks cut short throws, where it has no "failed" or
// "gone" of its own to give.
class TaskEnded : public std::runtime_error
{
public:
    TaskEnded() : std::runtime_error("the program is ending") { }
};

// Runs `onEnd` once when the tasks of the thread that made this watch end, unless the
// watch is gone before. A wait holds one while it is suspended; `onEnd` resumes the
// waiter, and may destroy this watch while it runs. Made and destroyed on one thread.
class TaskEndWatch
{
public:
    explicit TaskEndWatch(std::function<void()> onEnd);
    ~TaskEndWatch();
    TaskEndWatch(const TaskEndWatch &) = delete;
    TaskEndWatch &operator=(const TaskEndWatch &) = delete;

private:
    friend void TaskEnd::reach();
    friend struct TaskEnd::Watches;
    std::function<void()> m_onEnd;
    TaskEnd::Watches *m_watches; // of its thread, while it is listed there
};

// Waits `duration`, or until the tasks of this thread end, whichever comes first.
QCoro::Task<> pauseFor(std::chrono::milliseconds duration);
