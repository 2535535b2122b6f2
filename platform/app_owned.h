#pragma once

#include <QCoreApplication>
#include <QPointer>

// Gives a QObject class T one instance for the application: made on first use, on the
// interface thread, as a child of the application object. current() is cleared only when
// the instance's QObject part goes, after T's own destructor (which ends its threads) has
// run, so those threads may read it until then. T derives from AppOwned<T> and, if its
// constructor is private, befriends it.
template<typename T>
class AppOwned
{
public:
    static QPointer<T> &current()
    {
        static QPointer<T> object;
        return object;
    }

    static T *instance()
    {
        QPointer<T> &object = current();
        if (!object && QCoreApplication::instance()) {
            object = new T;
            object->setParent(QCoreApplication::instance());
        }
        return object;
    }
};
