// Says co_await, in the form that g++ 12 compiles correctly: nothing to find here. With it
// the checkout of check_coawait_args_test.sh is one where a check that read only the
// sources that say co_await would have one to read, and would miss the fault in the
// header that caller.cpp includes. No target compiles it.
#include <QCoro/QCoroTask>

namespace {

QCoro::Task<int> one()
{
    co_return 1;
}

QCoro::Task<int> two()
{
    const int first = co_await one();
    co_return first + 1;
}

} // namespace

int twoLater()
{
    return two().isReady() ? 2 : 0;
}
