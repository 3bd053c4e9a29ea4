#include "Startup.h"
#include "Windows.h"

#include "query/frmMain.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // The program takes no options; these two answer before any window or display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("mavrelon %s\n", MAVRELON_VERSION);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: mavrelon [--help | --version]\n"
                        "The desktop program; it takes no other options. Its database is Velmora.mdb\n"
                        "in the program folder, or the one the settings name. See mavrelon-cli(1)\n"
                        "for the same engine without windows.\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    // The desktop matches the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.mavrelon.Mavrelon"));
    mavrelon::app::SetWindowIconWhenShown([] { return QIcon::fromTheme(QStringLiteral("mavrelon")); });
    const auto window = mavrelon::app::RunStartup(QCoreApplication::applicationDirPath(), mavrelon::app::WireWindows);
    if (!window)
        return mavrelon::app::StartupFailedExitCode;
    return app.exec();
}
