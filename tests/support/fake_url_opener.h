#pragma once

#include "url_opener.h"

#include <QList>
#include <QUrl>

// Records every link it is asked to open and answers with a settable result.
class FakeUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;

    QList<QUrl> opened;  // every link asked for, in order
    bool result = true;  // what openUrl answers
};
