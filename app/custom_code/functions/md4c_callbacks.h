#pragma once

#include <QByteArray>

#include <md4c.h>

// A reader of md4c's parse: a member for each of md4c's callbacks. The detail of a
// block or span is md4c's MD_*_DETAIL of its type (nullptr for types that have none).
template<typename Reader>
concept Md4cReader = requires(Reader &reader, void *detail, const MD_CHAR *text, MD_SIZE size)
{
    reader.enterBlock(MD_BLOCK_DOC, detail);
    reader.leaveBlock(MD_BLOCK_DOC);
    reader.enterSpan(MD_SPAN_EM, detail);
    reader.leaveSpan(MD_SPAN_EM);
    reader.addText(MD_TEXT_NORMAL, text, size);
};

// Parses source (UTF-8) with md4c's parser flags, handing every callback to the reader;
// md4c always reads on to the end.
template<Md4cReader Reader>
void parseMarkdown(const QByteArray &source, unsigned flags, Reader &reader)
{
    MD_PARSER parser{};
    parser.flags = flags;
    parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *self) {
        static_cast<Reader *>(self)->enterBlock(type, detail);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void *, void *self) {
        static_cast<Reader *>(self)->leaveBlock(type);
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void *detail, void *self) {
        static_cast<Reader *>(self)->enterSpan(type, detail);
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE type, void *, void *self) {
        static_cast<Reader *>(self)->leaveSpan(type);
        return 0;
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *self) {
        static_cast<Reader *>(self)->addText(type, text, size);
        return 0;
    };
    md_parse(source.constData(), MD_SIZE(source.size()), &parser, &reader);
}
