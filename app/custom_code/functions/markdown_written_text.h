#pragma once

#include <QString>

#include <md4c.h>

// What md4c's HTML writer (markdownToHtml) makes of the pieces of text that md4c's parse
// leaves to its reader, so that a reader of the parse shows them as the HTML does.

// An entity ("&copy;", "&#169;") as its text; a name md4c does not know stays as it is
// written, a number of no character is U+FFFD.
QString entityText(const MD_CHAR *entity, MD_SIZE size);

// A link's address: entities decoded, and every byte that an address may not hold
// percent-encoded.
QString linkAddress(const MD_ATTRIBUTE &href);
