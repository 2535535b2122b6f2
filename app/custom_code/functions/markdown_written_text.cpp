/*
 * Turns the entities and link targets that md4c's parse hands over into finished text. Single
 * entities are decoded by running md4c's own HTML writer on them, with the same flags as the
 * answers, so both agree on every name and number. linkAddress joins the pieces of a target,
 * decoding entities first and then escaping their bytes like the rest.
 */
#include "markdown_written_text.h"

#include "custom_code/functions/markdown_html.h"

#include <QByteArray>

#include <md4c-html.h>

#include <cctype>
#include <cstring>

namespace {

// The entity as UTF-8, as the writer writes it into a paragraph of its own.
QByteArray decodedEntity(const MD_CHAR *entity, MD_SIZE size)
{
    QByteArray html;
    md_html(
        entity, size,
        [](const MD_CHAR *out, MD_SIZE length, void *into) {
            static_cast<QByteArray *>(into)->append(out, qsizetype(length));
        },
        &html, answerMarkdownFlags(), 0);
    // "<p>...</p>\n", the character escaped as HTML text.
    if (!html.startsWith("<p>") || !html.endsWith("</p>\n"))
        return QByteArray(entity, qsizetype(size));
    // The 8 is "<p>" (3) plus "</p>" and the line break (5). "&amp;" is replaced last, so that
    // "&amp;lt;" ends as "&lt;" and is not decoded twice.
    return html.mid(3, html.size() - 8)
        .replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&quot;", "\"")
        .replace("&amp;", "&");
}

} // namespace

QString entityText(const MD_CHAR *entity, MD_SIZE size)
{
    return QString::fromUtf8(decodedEntity(entity, size));
}

QString linkAddress(const MD_ATTRIBUTE &href)
{
    QByteArray address;
    const auto append = [&address](const QByteArray &bytes) {
        for (const char c : bytes) {
            // Unsigned, so that a byte above 0x7F gives two hex digits and no minus sign: "é"
            // becomes "%C3%A9". A "%" is kept, so "%20" is not escaped again.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x80 && std::isalnum(byte)) || c == '&' || std::strchr("-_.+!*(),%#@?=;:/$", c) != nullptr)
                address.append(c);
            else
                address.append('%').append(QByteArray::number(byte, 16).toUpper().rightJustified(2, '0'));
        }
    };
    // The offsets hold one entry more than the types, the last equal to href.size, which ends the
    // loop and makes i + 1 valid.
    for (int i = 0; href.substr_offsets[i] < href.size; ++i) {
        const MD_CHAR *text = href.text + href.substr_offsets[i];
        const MD_SIZE size = href.substr_offsets[i + 1] - href.substr_offsets[i];
        switch (href.substr_types[i]) {
        case MD_TEXT_NULLCHAR:
            address.append("\xEF\xBF\xBD"); // U+FFFD, as it is: no byte of it is escaped
            break;
        case MD_TEXT_ENTITY:
            append(decodedEntity(text, size));
            break;
        default:
            append(QByteArray::fromRawData(text, qsizetype(size)));
            break;
        }
    }
    return QString::fromUtf8(address);
}
