#pragma once

#include <QJsonObject>
#include <QList>
#include <QWidget>

// One platform tile: the brand's monogram, coloured while the platform is switched on for
// the next send and grey while it is off. A tap switches it; the "+" badge in the
// top-end corner opens the model picker of the tile's slot and switches nothing.
class AIPlatformBox : public QWidget
{
    Q_OBJECT
public:
    AIPlatformBox(int platformIndex, QString platformName, QList<QJsonObject> catalogue, QWidget *parent = nullptr);

    int platformIndex() const { return m_platformIndex; }
    QString platformName() const { return m_platformName; }
    bool isOn() const;
    void setCatalogue(QList<QJsonObject> catalogue) { m_catalogue = std::move(catalogue); }
    // Where the badge is, in the tile's coordinates.
    QRect badgeRect() const;
    // Opens the picker (the badge's tap).
    void openPicker();

    QSize sizeHint() const override { return {55, 55}; }

signals:
    void toggled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void toggle();

    int m_platformIndex;
    QString m_platformName;
    QList<QJsonObject> m_catalogue;
};

// Our own logo of a platform: its initials on the brand's colour, or in grey.
QPixmap platformMonogram(const QString &platformName, bool coloured, int size);
