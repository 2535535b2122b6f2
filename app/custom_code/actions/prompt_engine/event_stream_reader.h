#pragma once

#include "custom_code/actions/prompt_engine/event_stream_parser.h"
#include "http_call.h"

#include <QByteArrayList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

namespace PromptEngine {

// A streamed attempt that failed without an orderly answer: no reply headers or no
// line within the time-out, a broken connection, bytes that are not UTF-8, or an
// address the key must not be sent to.
class StreamFailure : public std::runtime_error
{
public:
    enum class Kind { Timeout, Connection, Decoding, Refused };
    StreamFailure(Kind kind, const QString &description) : std::runtime_error(description.toStdString()), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }
    bool isTimeout() const { return m_kind == Kind::Timeout; }

private:
    Kind m_kind;
};

// Sends one streamed chat-completions request for `body` (its JSON text, in pieces that
// may be shared with other requests) with the bearer `apiKey` to
// the model-routing service (modelRoutingSettings()) and reads the event stream.
// `timeout` bounds the wait for the reply headers and every gap between two lines;
// a line arriving after appTimings().streamCapMs ends the call with an error result.
// Completes with a result (whose `error` is set for a non-200 status, an error event or
// the cap) or throws StreamFailure. The request goes out through HttpCall's streamed
// mode and is read and parsed on a network thread (onNetworkThread()); the caller, on
// the interface thread, gets only the result.
QCoro::Task<StreamResult> _streamCompletion(QString apiKey, QByteArrayList body, std::chrono::milliseconds timeout);

// The POST of the chat-completions request `body` to the model-routing service with the
// headers it expects, the bearer key among them; `streamed` asks for an event stream.
// The caller checks the address with refuseUnlessPermitted() before sending it.
HttpCall chatCompletionsCall(const QString &apiKey, const QByteArrayList &body, bool streamed);

// Throws StreamFailure (Refused) for an address the key must not travel to: anything
// but https, except plain http to this machine.
void refuseUnlessPermitted(const QUrl &url);

// The error of a reply whose status is not 200: the message of the body's "error"
// object when the body is UTF-8 JSON holding one, else "HTTP <status>".
QString httpStatusError(int status, const QByteArray &body);

} // namespace PromptEngine
