/*
 * Works out the character format of the next text from the spans and the block around it. Entering
 * and leaving spans only updates counts, the link address and a changed flag. takeChange builds
 * one format from that state when text is about to be written, so several changes in a row cost
 * one format.
 */
#include "answer_run_format.h"

#include "custom_code/functions/markdown_html.h"
#include "custom_code/functions/markdown_written_text.h"

AnswerRunFormat::AnswerRunFormat(QString codeFamily) : m_codeFamily(std::move(codeFamily))
{
    m_codeFormat.setFontFamilies({m_codeFamily});
}

void AnswerRunFormat::enterSpan(MD_SPANTYPE type, void *detail)
{
    if (m_image > 0) {
        m_image += type == MD_SPAN_IMG; // an image's description is plain text
        return;
    }
    switch (type) {
    case MD_SPAN_EM:
        ++m_italic;
        break;
    case MD_SPAN_STRONG:
        ++m_bold;
        break;
    case MD_SPAN_CODE:
        ++m_codeSpan;
        break;
    case MD_SPAN_A: {
        const QString address = linkAddress(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
        // A refused address leaves the link empty, so its text is written with neither anchor nor
        // underline.
        m_link = isPermittedLink(address) ? address : QString();
        break;
    }
    case MD_SPAN_IMG:
        m_image = 1; // the format taken before it holds to the image's end
        return;
    default:
        break;
    }
    m_changed = true;
}

void AnswerRunFormat::leaveSpan(MD_SPANTYPE type)
{
    if (m_image > 0) {
        // Only images count here, as in enterSpan: an image within an image takes the count
        // through 1, 2, 1 and 0, and other spans are heeded again at 0.
        m_image -= type == MD_SPAN_IMG;
        if (m_image > 0)
            return;
    } else {
        switch (type) {
        case MD_SPAN_EM:
            --m_italic;
            break;
        case MD_SPAN_STRONG:
            --m_bold;
            break;
        case MD_SPAN_CODE:
            --m_codeSpan;
            break;
        case MD_SPAN_A:
            m_link.clear();
            break;
        default:
            break;
        }
    }
    m_changed = true;
}

std::optional<QTextCharFormat> AnswerRunFormat::takeChange()
{
    if (!m_changed)
        return std::nullopt;
    // Cleared even inside an image, where no format is handed out; leaveSpan sets it again when
    // the outermost image ends.
    m_changed = false;
    if (m_image > 0)
        return std::nullopt;
    // Spans add to the heading's format, so its size holds under emphasis or a link.
    QTextCharFormat format = m_heading;
    if (m_bold > 0 || m_headerCell)
        format.setFontWeight(QFont::Bold);
    if (m_italic > 0)
        format.setFontItalic(true);
    if (m_codeSpan > 0 || m_codeBlock)
        format.setFontFamilies({m_codeFamily});
    if (!m_link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(m_link);
        format.setFontUnderline(true);
    }
    return format;
}
