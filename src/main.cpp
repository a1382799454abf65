// Entry: the toolkit's own look and text renderer are the platform's defaults; build the
// window and run its event loop until it is closed.

#include <QApplication>
#include <QFile>
#include <QIcon>

#include "persist/file_size_signal.h"
#include "ui/window/my_form.h"

using dc::window::MyForm;

using dc::persist::ignore_file_size_signal;

int main(int, char** argv)
{
    // First of all: a file size limit must make writes fail, not end the program.
    ignore_file_size_signal();

    // The program takes no arguments; none of them reach the toolkit either.
    int toolkit_argc = 1;
    char* toolkit_argv[] = {argv[0], nullptr};
    QApplication app(toolkit_argc, toolkit_argv);
    // The icon and the desktop entry installed beside the program: window managers and docks
    // show that icon and match the window to its menu entry. Without an icon theme (a
    // minimal system) the icon's files are read from where the package put them.
    QGuiApplication::setDesktopFileName(QStringLiteral("diameter-control"));
    QIcon icon = QIcon::fromTheme(QStringLiteral("diameter-control"));
    const bool themed = !icon.isNull();
    const QString hicolor =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons/hicolor/");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file = hicolor + QStringLiteral("%1x%1/apps/diameter-control.png").arg(size);
        if (!themed && QFile::exists(file)) {
            icon.addFile(file);
        }
    }
    QGuiApplication::setWindowIcon(icon);

    MyForm form;
    form.show();
    app.exec();
    return 0;
}
