#include "resource_font.h"

#include "log_categories.h"

#include <QByteArray>
#include <QDir>
#include <QFontDatabase>
#include <QResource>

int addResourceFont(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid() || !resource.data())
        return -1;
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                  static_cast<qsizetype>(resource.size()))
        : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data);
}

int registerBundledFonts()
{
    const QDir folder(QStringLiteral(":/assets/fonts"));
    int added = 0;
    // The faces the screens draw with. The font database reads through every face it is
    // given, so the PDF export's own faces (Noto Sans) are loaded by the export.
    const QStringList faces{QStringLiteral("Epilogue_*.ttf"), QStringLiteral("NotoNaskhArabic-*.ttf")};
    for (const QString &name : folder.entryList(faces, QDir::Files, QDir::Name)) {
        if (addResourceFont(folder.filePath(name)) < 0)
            qCInfo(lcUi).noquote() << QStringLiteral("registerBundledFonts failed: cannot read ") + name;
        else
            ++added;
    }
    return added;
}
