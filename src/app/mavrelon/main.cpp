#include "Startup.h"
#include "Windows.h"

#include "query/frmMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const auto window = mavrelon::app::RunStartup(QCoreApplication::applicationDirPath(), mavrelon::app::WireWindows);
    if (!window)
        return mavrelon::app::StartupFailedExitCode;
    return app.exec();
}
