#include "common/MessageSeam.h"
#include "launcher/mdlLaunch.h"
#include "ui/FormHelpers.h"
#include "ui/QtMessageSeam.h"
#include "ui/QtTranslation.h"

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QStringList>

// gatewick [album]: checks for an update, starts pictorum with the album and waits until it has ended.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // Qt's own buttons in the program's language, and every message as a Qt dialog.
    InstallQtTranslation();
    PlaceWindowsOnShow();
    // Every label shows its text as it stands, whatever markup a name from elsewhere holds.
    KeepLabelsPlain();
    // A key pressed with Ctrl, Alt or the system key is a command: it types nothing into any box.
    KeepChordsUntyped();
    // While a long operation runs, only its own windows, its progress window and its questions take the user's input.
    HoldInputWhileWorkRuns();
    QtMessageSeam dialogs;
    setMessageSeam(&dialogs);
    // An album named relative to the caller's folder is made absolute before the launcher changes folder.
    const QString commandLine = mdlLaunch::CommandLineOf(QCoreApplication::arguments().mid(1));
    const int status = mdlLaunch::Main(commandLine);
    setMessageSeam(nullptr);
    return status;
}
