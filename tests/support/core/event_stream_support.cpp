#include "event_stream_support.h"

_StreamResult parseEventStream(const QByteArray &stream)
{
    EventStreamParser parser;
    parser.feed(stream);
    parser.finish();
    return parser.takeResult();
}
