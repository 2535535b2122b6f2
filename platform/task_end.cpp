#include "task_end.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Bumped by resetForTesting(), which so starts the tasks of every thread anew.
std::atomic<int> &taskRound()
{
    static std::atomic<int> round{0};
    return round;
}

} // namespace

// The watches of one thread, and whether its tasks have ended. Those still listed when the
// thread ends (and with it this list) are no longer listed anywhere.
struct TaskEnd::Watches
{
    std::optional<int> endedInRound;
    std::vector<TaskEndWatch *> listed;

    ~Watches()
    {
        for (TaskEndWatch *watch : listed)
            watch->m_watches = nullptr;
    }
};

namespace {

TaskEnd::Watches &threadWatches()
{
    thread_local TaskEnd::Watches watches;
    return watches;
}

class PauseAwaiter
{
public:
    explicit PauseAwaiter(std::chrono::milliseconds duration) : m_duration(duration) { }
    PauseAwaiter(const PauseAwaiter &other) : m_duration(other.m_duration) { }
    PauseAwaiter &operator=(const PauseAwaiter &) = delete;

    bool await_ready() const noexcept { return TaskEnd::reached(); }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_waiter = waiter;
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { wake(); });
        m_end.emplace([this] { wake(); });
        m_timer->start(m_duration);
    }
    void await_resume() const noexcept { }

private:
    void wake()
    {
        m_timer->stop();
        if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume(); // may end the pause, and with it this awaiter and its timer
    }

    std::chrono::milliseconds m_duration;
    std::coroutine_handle<> m_waiter;
    std::unique_ptr<QTimer> m_timer;
    std::optional<TaskEndWatch> m_end;
};

} // namespace

namespace TaskEnd {

bool reached()
{
    return threadWatches().endedInRound == taskRound().load();
}

void reach()
{
    Watches &watches = threadWatches();
    watches.endedInRound = taskRound().load();
    // A watch's waiter may end other waits, and with them their watches, while it runs.
    while (!watches.listed.empty()) {
        TaskEndWatch *watch = watches.listed.back();
        watches.listed.pop_back();
        watch->m_watches = nullptr;
        const std::function<void()> onEnd = std::move(watch->m_onEnd);
        onEnd();
    }
}

void resetForTesting()
{
    ++taskRound();
}

} // namespace TaskEnd

TaskEndWatch::TaskEndWatch(std::function<void()> onEnd) : m_onEnd(std::move(onEnd)), m_watches(&threadWatches())
{
    m_watches->listed.push_back(this);
}

TaskEndWatch::~TaskEndWatch()
{
    if (!m_watches)
        return;
    std::vector<TaskEndWatch *> &listed = m_watches->listed;
    const auto it = std::find(listed.begin(), listed.end(), this);
    if (it != listed.end())
        listed.erase(it);
}

QCoro::Task<> pauseFor(std::chrono::milliseconds duration)
{
    PauseAwaiter pause(duration); // named: g++ 12 mishandles a temporary awaiter
    co_await pause;
}
