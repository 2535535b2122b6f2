#pragma once

#include <QDateTime>

// The current local date and time as the screens read them. The system's clock serves
// unless a test registers another (PlatformServices::setClock).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
