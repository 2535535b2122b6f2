#pragma once

#include "fake_cloud_server.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace fakecloud {

// A set of callables that the functions service routes to by name.
class CallableGroup
{
public:
    virtual ~CallableGroup() = default;
    // Whether `name` is one of this group's callables.
    virtual bool provides(const QString &name) const = 0;
    // The reply to callable `name` from the signed-in `uid` (empty: no token) with the
    // request's "data"; nothing when `name` is not one of this group's.
    virtual std::optional<ReplyScript> call(const QString &name, const QString &uid, const QJsonValue &data,
                                            const HttpRequest &request) = 0;
};

// The service's errors in the callable protocol's shape.
namespace callableError {
ReplyScript invalidArgument(const QString &message);
ReplyScript permissionDenied(const QString &message);
ReplyScript failedPrecondition(const QString &message);
ReplyScript notFound(const QString &message);
} // namespace callableError

ReplyScript callableResult(const QJsonValue &result);

} // namespace fakecloud
