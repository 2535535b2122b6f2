#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// What the copy of one exchange puts on the clipboard: the question (without its
// stars) and the answer without its stamp line, as markdown text and as HTML.
struct CopiedAnswer
{
    QString plain;
    QString html;
};

// Splits an exchange as the answer pane shows it ("**question**", a blank line, the
// stamp line, a blank line, the answer). Nothing for an empty or blank text. The HTML
// form is markdownToHtml's: an image is kept only when it is a file in imageFolders.
std::optional<CopiedAnswer> composeCopiedAnswer(const QString &text, const QStringList &imageFolders = {});

// Puts the exchange on the clipboard as one item with both forms, or as plain text
// alone when that fails. False for an empty or blank text, or when nothing was written.
// The HTML form keeps only images that the application saved in its media folder.
QCoro::Task<bool> copyAnswerToClipboard(std::optional<QString> text);
