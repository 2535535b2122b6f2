#pragma once

#include <QString>
#include <QTextCharFormat>

#include <md4c.h>

#include <optional>

// The character format of an answer's text as it is written: what its block gives it (a
// heading's size and weight, a code block's family, a header cell's weight) and what the
// spans around it give (emphasis, strong, code, and a link to an http, https or mailto
// address). An image is shown as its description: plain text in the format in force
// where the image begins. Changes are gathered until the next text asks for the format.
class AnswerRunFormat
{
public:
    explicit AnswerRunFormat(QString codeFamily);

    // A code block's characters: the code family.
    const QTextCharFormat &codeFormat() const { return m_codeFormat; }

    // The heading's own format, empty outside headings.
    void setHeading(const QTextCharFormat &format)
    {
        m_heading = format;
        m_changed = true;
    }
    void setCodeBlock(bool inside)
    {
        m_codeBlock = inside;
        m_changed = true;
    }
    bool inCodeBlock() const { return m_codeBlock; }
    void setHeaderCell(bool inside)
    {
        m_headerCell = inside;
        m_changed = true;
    }

    void enterSpan(MD_SPANTYPE type, void *detail);
    void leaveSpan(MD_SPANTYPE type);
    bool inImage() const { return m_image > 0; }

    // The format for the text that comes next, when it changed since the last call;
    // nothing inside an image's description.
    std::optional<QTextCharFormat> takeChange();

private:
    const QString m_codeFamily;
    QTextCharFormat m_codeFormat;
    QTextCharFormat m_heading;
    bool m_codeBlock = false;
    bool m_headerCell = false;
    int m_bold = 0;
    int m_italic = 0;
    int m_codeSpan = 0;
    int m_image = 0; // images nest in image descriptions
    QString m_link;  // the permitted address of the link being read
    bool m_changed = true;
};
