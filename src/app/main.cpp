#include "app/OrvaneMain.h"
#include "mainwindow/AlbumUI.h"
#include "ui/QtMessageSeam.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Every message box and file dialog of the program is a Qt dialog over the active window.
    QtMessageSeam dialogs;
    setMessageSeam(&dialogs);
    // The command line is the text after the program path; the launcher passes comma-separated fields.
    const QString commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    AlbumUI mainWindow;
    if (OrvaneMain::Main(mainWindow, commandLine) == OrvaneMain::StartResult::Quit)
        return 0;
    return app.exec();
}
