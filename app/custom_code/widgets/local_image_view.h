#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QWidget>

// Shows a saved image file scaled to fit its box, corners rounded; a broken-image box
// when the file is missing or cannot be decoded; nothing at all for an empty path.
// The file is looked up again at every refresh().
class LocalImageView : public QWidget
{
    Q_OBJECT
public:
    LocalImageView(int height, QString path, QWidget *parent = nullptr);

    void setPath(const QString &path);
    QString path() const { return m_path; }
    void refresh();

    // Whether the last refresh found a decodable image (else the broken box shows).
    bool showsImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    QImage m_image;
    QString m_loadedPath;
    QDateTime m_loadedModified;
};
