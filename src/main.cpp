// Entry: the toolkit's own look and text renderer are the platform's defaults; build the
// window and run its event loop until it is closed.

#include <QApplication>
#include <QIcon>

#include "persist/file_size_signal.h"
#include "ui/window/my_form.h"

int main(int, char** argv)
{
    // First of all: a file size limit must make writes fail, not end the program.
    ignore_file_size_signal();

    // The program takes no arguments; none of them reach the toolkit either.
    int toolkit_argc = 1;
    char* toolkit_argv[] = {argv[0], nullptr};
    QApplication app(toolkit_argc, toolkit_argv);
    // The icon and the desktop entry installed beside the program: window managers and docks
    // show that icon and match the window to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("diameter-control"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("diameter-control")));

    MyForm form;
    form.show();
    app.exec();
    return 0;
}
