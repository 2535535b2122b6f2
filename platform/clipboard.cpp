/*
 * Writes one item holding HTML and plain text to the system clipboard, then reads it back to learn
 * whether both forms were taken.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool SystemClipboard::write(const QString &html, const QString &plainText)
{
    QClipboard *clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return false;
    auto *item = new QMimeData; // the clipboard takes it over
    item->setHtml(html);
    item->setText(plainText);
    clipboard->setMimeData(item);
    const QMimeData *written = clipboard->mimeData();
    if (written && written->hasHtml() && written->text() == plainText)
        return true;
    // This replaces the whole item, so the HTML form is given up.
    clipboard->setText(plainText);
    return clipboard->text() == plainText;
}
