#pragma once

#include "custom_code/actions/prompt_engine/event_stream_parser.h"

#include <QByteArray>

// What the app's event-stream parser makes of a whole stream.
PromptEngine::StreamResult parseEventStream(const QByteArray &stream);
