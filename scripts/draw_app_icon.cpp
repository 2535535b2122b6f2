// Draws the application icon, assets/images/orvane_icon_1024.png. Run once when the
// drawing changes; the build bundles the file, it does not run this program.
//   g++ -std=c++20 -fPIC scripts/draw_app_icon.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_app_icon
//   QT_QPA_PLATFORM=offscreen /tmp/draw_app_icon assets/images/orvane_icon_1024.png
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    constexpr int size = 1024;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Ground: a rounded square from the brand blue to teal.
    const QRectF ground(32, 32, size - 64, size - 64);
    QLinearGradient fill(ground.topLeft(), ground.bottomRight());
    fill.setColorAt(0, QColor(0x47, 0x91, 0xEC));
    fill.setColorAt(1, QColor(0x1F, 0xA3, 0x8C));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(ground, 224, 224);

    // A soft light in the upper corner.
    QRadialGradient light(QPointF(300, 260), 520);
    light.setColorAt(0, QColor(255, 255, 255, 70));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    QPainterPath clip;
    clip.addRoundedRect(ground, 224, 224);
    painter.setClipPath(clip);
    painter.setBrush(light);
    painter.drawRect(ground);
    painter.setClipping(false);

    // The mark: a ring with a small moon on its orbit.
    const QPointF centre(size / 2.0, size / 2.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 96, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(centre, 250, 250);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE9, 0x95, 0x42));
    painter.drawEllipse(QPointF(centre.x() + 177, centre.y() - 177), 78, 78);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, 70, 70);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
