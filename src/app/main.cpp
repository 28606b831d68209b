#include "app/OrvaneMain.h"
#include "mainwindow/AlbumUI.h"
#include "photolist/PhotoListManager.h"
#include "platform/SaneScanner.h"
#include "ui/FormHelpers.h"
#include "ui/QtMessageSeam.h"
#include "ui/QtTranslation.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    // The launcher asks for the version before anything else: answered before any window or display is made.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(OrvaneMain::VersionText().toUtf8().constData());
        return 0;
    }
    QApplication app(argc, argv);
    // Qt's own dialogs and buttons in the program's language, whatever the desktop's is.
    InstallQtTranslation();
    // Every window opens centred on the window it belongs to and wholly on its screen.
    PlaceWindowsOnShow();
    // Every label shows its text as it stands, whatever markup a name from elsewhere holds.
    KeepLabelsPlain();
    // A key pressed with Ctrl, Alt or the system key is a command: it types nothing into any box.
    KeepChordsUntyped();
    // While a long operation runs, only its own windows, its progress window and its questions take the user's input.
    HoldInputWhileWorkRuns();
    // Every message box and file dialog of the program is a Qt dialog over the active window.
    QtMessageSeam dialogs;
    setMessageSeam(&dialogs);
    // The command line is the text after the program path; the launcher passes comma-separated fields.
    const QString commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    AlbumUI mainWindow;
    // Scanners and cameras come through SANE.
    mainWindow.photoListManager()->setScanner(std::make_shared<platform::SaneScanner>());
    if (OrvaneMain::Main(mainWindow, commandLine) == OrvaneMain::StartResult::Quit)
        return 0;
    return app.exec();
}
