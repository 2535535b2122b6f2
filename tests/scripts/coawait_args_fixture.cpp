// Planted faults for scripts/check_coawait_args.sh, with the correct forms beside them.
// This file is never compiled into a program: check_coawait_args_test.sh runs the check
// over it and expects a finding on exactly the lines marked "planted: <kind>". Where a
// fault sits on a line matters, so clang-format leaves the lines below the includes as
// they are.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <utility>

// clang-format off

namespace {

struct Holder // an aggregate whose destructor releases what it holds
{
    std::shared_ptr<int> held;
};

struct Counts // an aggregate with nothing to release
{
    int value = 0;
};

class Request // a class with a constructor, sent as HttpCall(...).send() is
{
public:
    explicit Request(QString path) : m_path(std::move(path)) { }
    QCoro::Task<int> send() { co_return int(m_path.size()); }

private:
    QString m_path;
};

class Upload // a constructor whose default argument builds an aggregate
{
public:
    explicit Upload(QString path, Holder extra = Holder{std::make_shared<int>(1)})
        : m_size(int(path.size()) + *extra.held)
    {
    }
    QCoro::Task<int> send() { co_return m_size; }

private:
    int m_size;
};

QCoro::Task<int> work(std::function<int()> job) { co_return job(); }
template<typename Job>
QCoro::Task<int> workOn(Job job)
{
    co_return job();
}
QCoro::Task<int> take(QString text) { co_return int(text.size()); }
QCoro::Task<int> takeHolder(Holder holder) { co_return *holder.held; }
QCoro::Task<int> takeCounts(Counts counts) { co_return counts.value; }
QCoro::Task<int> takeArray(std::array<Holder, 1> holders) { co_return *holders[0].held; }
QCoro::Task<int> takePointer(QPointer<QObject> object) { co_return object ? 1 : 0; }
QCoro::Task<bool> accepted(int value) { co_return value > 0; }
QCoro::Task<int> withHolder(int value, Holder holder = Holder{std::make_shared<int>(1)}) { co_return value + *holder.held; }
bool preferred = true;
QCoro::Task<int> withText(int value, QString text = preferred ? QStringLiteral("x") : QString()) { co_return value + int(text.size()); }
QCoro::Task<int> withPlainText(int value, QString text = QString()) { co_return value + int(text.size()); }
void launch(QCoro::Task<int>) { }
int use(int value) { return value; }

QCoro::Task<int> lambdas(std::shared_ptr<int> held)
{
    int sum = co_await work([held] { return *held; }); // planted: lambda
    sum += co_await work(
        [held] { // planted: lambda
            return *held;
        });
    sum += co_await workOn([held] { return *held; }); // planted: lambda
    sum += co_await work(std::function<int()>([held] { return *held; })); // planted: lambda
    sum += co_await work([copy = held] { return *copy; }); // planted: lambda
    sum += [held] { return *held; }() + co_await accepted(1); // planted: lambda
    if (!co_await accepted(use([held] { return *held; }()))) // planted: lambda
        co_return 0;
    co_return co_await work([held] { return *held; }); // planted: lambda
}

QCoro::Task<int> lambdasNamedFirst(std::shared_ptr<int> held)
{
    std::function<int()> job = [held] { return *held; };
    int sum = co_await work(job);
    sum += co_await work(std::move(job));
    auto other = [held] { return *held; };
    sum += co_await workOn(other);
    sum += co_await work([] { return 1; });         // owns nothing
    sum += co_await work([&sum] { return sum; });   // refers only
    QCoro::Task<int> task = work([held] { return *held; }); // no co_await in this statement
    sum += co_await task;
    launch([held]() -> QCoro::Task<int> { co_return co_await accepted(*held); }()); // awaits in its own body
    co_return sum;
}

QCoro::Task<int> ternaries(QString a, QString b, bool c, QObject *object)
{
    int sum = co_await take(c ? a + b : b); // planted: ternary
    sum += co_await take(c // planted: ternary
                             ? a + b
                             : b);
    sum += co_await take(c ? QStringLiteral("x") : QString()); // planted: ternary
    sum += co_await takePointer(c ? QPointer<QObject>(object) : QPointer<QObject>()); // planted: ternary
    sum += co_await (c ? take(a) : take(b)); // planted: ternary
    sum += co_await take(QString(c ? a : b).trimmed()) + (c ? a : b + a).size(); // planted: ternary
    co_return co_await take(c ? a : QString()); // planted: ternary
}

QCoro::Task<int> ternariesNamedFirst(QString a, QString b, bool c, QObject *object)
{
    const QString text = c ? a + b : b;
    int sum = co_await take(text);
    sum += co_await take(c ? a : b);                  // a reference: nothing is built
    sum += co_await takePointer(c ? object : nullptr); // a pointer
    sum += co_await take(a + b);
    sum += co_await take(QString::fromUtf8(a.toUtf8()));
    sum += co_await take(QStringLiteral("x"));
    sum += co_await take((QStringList() << a << b).join(u','));
    sum += co_await takePointer(QPointer<QObject>(object));
    sum += co_await Request(c ? a : b).send();
    co_return sum;
}

QCoro::Task<int> aggregates(std::shared_ptr<int> held)
{
    int sum = co_await takeHolder(Holder{held}); // planted: aggregate
    sum += co_await takeHolder({held}); // planted: aggregate
    sum += co_await takeHolder(Holder{}); // planted: aggregate
    sum += co_await takeHolder(Holder{.held = held}); // planted: aggregate
    sum += co_await takeArray(std::array<Holder, 1>{Holder{held}}); // planted: aggregate
    sum += co_await takeHolder(
        Holder{ // planted: aggregate
            held});
    co_return sum;
}

QCoro::Task<int> defaultArguments(int value)
{
    int sum = co_await withHolder(value); // planted: default
    sum += co_await withText(value); // planted: default
    sum += co_await withPlainText(value);
    sum += co_await withHolder(value, Holder());
    sum += co_await Upload(QStringLiteral("x")).send(); // planted: default
    sum += co_await Upload(QStringLiteral("x"), Holder()).send();
    co_return sum;
}

QCoro::Task<int> aggregatesNamedFirst(std::shared_ptr<int> held)
{
    Holder holder{held};
    int sum = co_await takeHolder(holder);
    sum += co_await takeHolder(std::move(holder));
    sum += co_await takeHolder(Holder());     // value-initialised, not built from a list
    sum += co_await takeCounts(Counts{1});    // nothing to release
    sum += co_await Request(QStringLiteral("x")).send();
    co_return sum;
}

// A coroutine that declares nothing, and awaits in a condition.
QCoro::Task<int> conditions(int value)
{
    if (!co_await accepted(value)) // planted: condition
        co_return 1;
    while (co_await accepted(value)) // planted: condition
        co_return 2;
    for (; !co_await accepted(value);) // planted: condition
        co_return 3;
    do {
    } while (!co_await accepted(value)); // planted: condition
    switch (co_await take(QString::number(value))) { // planted: condition
    case 0:
        co_return 4;
    default:
        break;
    }
    if (value > 0 &&
        co_await accepted(value)) // planted: condition
        co_return 5;
    co_return 0;
}

class Screen
{
public:
    QCoro::Task<int> refresh()
    {
        if (!co_await accepted(m_value)) // planted: condition
            co_return 1;
        co_return 0;
    }

private:
    int m_value = 1;
};

// The same conditions where the coroutine declares something, or is a lambda.
QCoro::Task<int> conditionsWithALocal(int value)
{
    const int limit = value;
    if (!co_await accepted(limit))
        co_return 1;
    co_return 0;
}

QCoro::Task<int> conditionsInATry(int value)
{
    try {
        if (!co_await accepted(value))
            co_return 1;
    } catch (const std::exception &) {
        co_return 2;
    }
    co_return 0;
}

QCoro::Task<int> conditionsAfterAwait(int value)
{
    if (const bool ok = co_await accepted(value); !ok)
        co_return 1;
    co_return 0;
}

auto conditionsInALambda = [](int value) -> QCoro::Task<int> {
    if (!co_await accepted(value))
        co_return 1;
    co_return 0;
};

// A template is checked where it is instantiated.
template<typename Value>
QCoro::Task<Value> inATemplate(std::shared_ptr<Value> held)
{
    co_return Value(co_await work([held] { return int(*held); })); // planted: lambda
}
QCoro::Task<int> instantiated = inATemplate(std::make_shared<int>(1));

// Outside a coroutine nothing of this matters.
int noCoroutine(std::shared_ptr<int> held, bool c, QString a)
{
    std::function<int()> job = [held] { return *held; };
    const QString text = c ? a + a : a;
    return job() + int(text.size()) + *Holder{held}.held;
}

} // namespace
// clang-format on
