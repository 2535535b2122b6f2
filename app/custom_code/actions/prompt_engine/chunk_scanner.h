#pragma once

#include <QByteArrayView>
#include <QString>

namespace PromptEngine {

// A JSON string as it stands in the text, between its quotes.
struct JsonStringText
{
    QByteArrayView raw;
    bool escaped = false; // holds a backslash escape
    bool ascii = true;    // only ASCII bytes
    bool present = false; // the member was there with a string value

    QString decoded() const;
    void appendTo(QString &text) const;
};

// The members of a stream chunk that the reader takes: the provider and the first
// choice's text content.
struct ChunkFields
{
    JsonStringText provider;
    JsonStringText content;
};

// Reads a chunk of the event stream in the usual shape straight from its JSON text,
// without building a document: a JSON object, at most 64 levels deep, whose "error"
// and first choice's "error" are null or absent, without "usage" or "audio" objects,
// content parts, duplicate members the reader looks at, escaped keys, escapes outside
// the standard ones, or numbers outside their plain forms. Returns true with `fields`
// set when the text is such an object (every byte of it checked as a JSON parser
// would); false for anything else, valid or not, which the caller decodes as a
// document instead.
bool scanPlainChunk(QByteArrayView json, ChunkFields &fields);

} // namespace PromptEngine
