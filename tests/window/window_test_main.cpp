// The window tests need one application object for the whole run; without a display they
// use the offscreen platform. Its screen is set here: 800 x 600 unless WINDOW_TEST_SCREEN
// gives another size (such as 1920x1200, with QT_SCALE_FACTOR=2), smaller than the window,
// and its windows have a frame of 2 pixels at each side, unlike the design frame.

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Writes the offscreen platform's configuration into `dir`; returns its path.
QString write_offscreen_configuration(const QTemporaryDir& dir)
{
    const QByteArray screen =
        qEnvironmentVariable("WINDOW_TEST_SCREEN", QStringLiteral("800x600")).toLatin1();
    const QList<QByteArray> size = screen.split('x');
    bool width_ok = false, height_ok = false;
    const int width = size.value(0).toInt(&width_ok);
    const int height = size.value(1).toInt(&height_ok);
    if (size.size() != 2 || !width_ok || !height_ok || width <= 0 || height <= 0) {
        std::fprintf(stderr, "WINDOW_TEST_SCREEN: expected WIDTHxHEIGHT, got %s\n", screen.constData());
        std::exit(2);
    }
    const QString path = dir.filePath(QStringLiteral("offscreen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        std::exit(1);
    }
    const QByteArray json =
        QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
  "screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,
               "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            .arg(width)
            .arg(height)
            .toUtf8();
    if (file.write(json) != json.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir configuration;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM",
                "offscreen:configfile=" + write_offscreen_configuration(configuration).toUtf8());
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
