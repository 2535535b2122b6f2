// The yardstick of the start-up benchmark: a bare Qt Widgets window of the same size as
// the main window, reporting its first paint the same way.
#include "first_paint_reporter.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1280, 800);
    FirstPaintReporter reporter(clock, &window);
    if (FirstPaintReporter::requested())
        reporter.watch();
    window.show();
    return application.exec();
}
