// Prints the colour of one pixel of the X screen as "r g b", for the end-to-end test that
// watches the window like a user does.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s x y\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 1;
    }
    const QImage pixel = screen->grabWindow(0, x, y, 1, 1).toImage();
    if (pixel.isNull()) {
        return 1;
    }
    const QRgb c = pixel.pixel(0, 0);
    std::printf("%d %d %d\n", qRed(c), qGreen(c), qBlue(c));
    return 0;
}
