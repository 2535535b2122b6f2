#pragma once

#include <QString>

// The system clipboard as the copy action writes it: one item that holds an HTML and a
// plain-text form. The system's clipboard serves unless a test registers another
// (PlatformServices::setClipboard).
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Puts both forms on the clipboard (only the plain text where the system refuses the
    // HTML form). True when the clipboard then holds the plain text.
    virtual bool write(const QString &html, const QString &plainText) = 0;
};

// Without a GUI application there is no clipboard, and every write fails.
class SystemClipboard final : public Clipboard
{
public:
    bool write(const QString &html, const QString &plainText) override;
};
