/*
 * Feeds the whole stream in one piece and finishes the parser before taking its result.
 */
#include "event_stream_support.h"

PromptEngine::StreamResult parseEventStream(const QByteArray &stream)
{
    PromptEngine::EventStreamParser parser;
    parser.feed(stream);
    parser.finish();
    return parser.takeResult();
}
