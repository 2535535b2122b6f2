#include "resource_font.h"

#include <QByteArray>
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
