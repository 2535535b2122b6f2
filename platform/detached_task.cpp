#include "detached_task.h"

#include "log_categories.h"

#include <exception>
#include <utility>

namespace {

QCoro::Task<> runLogged(QCoro::Task<> task, QString what, const QLoggingCategory *category)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qCWarning(*category).noquote() << what << error.what();
    } catch (...) {
        qCWarning(*category).noquote() << what << "unknown error";
    }
}

} // namespace

void launchDetached(QCoro::Task<> task, QString what, const QLoggingCategory &category)
{
    // The task runs on; its frame frees itself when it ends.
    runLogged(std::move(task), std::move(what), &category);
}

void launchDetached(QCoro::Task<> task, QString what)
{
    launchDetached(std::move(task), std::move(what), lcUi());
}
