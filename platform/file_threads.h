#pragma once

#include "thread_handover.h"

#include <functional>
#include <memory>
#include <type_traits>

// A pool of threads for work that would hold up the interface: laying out answers, laying
// out and writing PDFs, writing saved files and syncing them to disk. Jobs are plain
// functions that run to their end; there is one thread per core at most, each started as
// work needs it. When the application object goes, jobs not yet begun are dropped and
// running ones awaited.
namespace FileThreads {

// Runs `job` on a pool thread; an urgent job goes before every waiting one. False, and
// nothing run, when there is no application object.
bool start(std::function<void()> job, bool urgent = false);
// Runs `job` on the interface thread, unless the application is already gone.
void backToInterface(std::function<void()> job);

} // namespace FileThreads

// Runs `work` on a file thread and gives its value (or rethrows its exception) on the
// interface thread, which must be the caller's. What `work` captures is used on that
// other thread: values, not shared state. The job starts at the call, before the task is
// awaited, so several started one after the other run side by side. Without an
// application object the work runs at once on the calling thread.
template<typename T>
QCoro::Task<T> onFileThread(std::function<T()> work, bool urgent = false)
{
    return awaitHandover<T>([work = std::move(work), urgent](std::shared_ptr<ThreadHandover<T>> handover) {
        const auto run = [work, handover] {
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                    handover->value.emplace();
                } else {
                    handover->value.emplace(work());
                }
            } catch (...) {
                handover->error = std::current_exception();
            }
        };
        const bool started = FileThreads::start(
            [run, handover] {
                run();
                FileThreads::backToInterface([handover] { handover->resume(); });
            },
            urgent);
        if (!started)
            run();
        return started;
    });
}
