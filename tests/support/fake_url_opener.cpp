/*
 * Records the link and opens nothing, whatever result it gives.
 */
#include "fake_url_opener.h"

bool FakeUrlOpener::openUrl(const QUrl &url)
{
    opened.append(url);
    return result;
}
