#include "launcher/mdlLaunch.h"
#include "ui/FormHelpers.h"

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QStringList>

// gatewick [album]: checks for an update, starts pictorum with the album and waits until it has ended.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    PlaceWindowsOnShow();
    const QString commandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    return mdlLaunch::Main(commandLine);
}
