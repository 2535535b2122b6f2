#pragma once

#include <QTest>

// The rows of a screen's pictures: English and Arabic, light and dark, 1280 and 1600
// pixels wide. A test saves them only when ORVANE_SHOTS names a folder.
inline void addScreenshotRows()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    for (const char *language : {"en", "ar"})
        for (bool dark : {false, true})
            for (int width : {1280, 1600})
                QTest::addRow("%s-%s-%d", language, dark ? "dark" : "light", width)
                    << QString::fromLatin1(language) << dark << width;
}
