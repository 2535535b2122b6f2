#pragma once

#include <QUrl>

// Opens a link with the system's handler (the browser for web pages, the mail
// program for mailto links).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // True when the system took the link.
    virtual bool openUrl(const QUrl &url) = 0;
};

class DesktopUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;
};
