/*
 * Locates the outside programs and builds the OutsideLaunch records that start them.
 * outsideProgramPath is the one place a program's file is named: the launch builders and
 * outsideProgramInstalled all go through it, so setOutsideProgramFolder redirects every one of
 * them at once. The two mail launches hand their file over through TEMP and TMP, set to that
 * file's folder.
 */
#include "platform/OutsidePrograms.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
// Empty until setOutsideProgramFolder sets it; while it is empty, outsideProgramPath uses
// programFolder().
QString& folderOverride()
{
    static QString folder;
    return folder;
}

// A mail program is started with its temporary folder (TEMP and TMP) set to the folder of `file`.
void useTempFolderOf(OutsideLaunch& launch, const QString& file)
{
    // Assigning replaces any environment list already in the launch, so TEMP and TMP are the only
    // values added; for /work/out/data.dat both become /work/out, in native separators.
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    launch.environment = {{QStringLiteral("TEMP"), folder}, {QStringLiteral("TMP"), folder}};
}
} // namespace

QString outsideProgramPath(const QString& name)
{
    const QString folder = folderOverride().isEmpty() ? programFolder() : folderOverride();
#ifdef Q_OS_WIN
    return folder + QLatin1Char('/') + name + QStringLiteral(".exe");
#else
    return folder + QLatin1Char('/') + name;
#endif
}

QString OutsideProgramMissingText(const QString& programPath)
{
    return QFileInfo(programPath).fileName() + QStringLiteral(" が存在しません。");
}

bool outsideProgramInstalled(const QString& name)
{
    return QFileInfo(outsideProgramPath(name)).isFile();
}

void setOutsideProgramFolder(const QString& folder)
{
    folderOverride() = folder;
}

bool outsideProgramsShipped()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

OutsideLaunch GridEditorLaunch(const QString& worksDefinition, const QString& exchangeFolder, int majorVersion)
{
    OutsideLaunch launch;
    launch.program = outsideProgramPath(kGridEditor);
    // The exchange file goes by its bare name; the grid editor finds it because its working folder
    // is exchangeFolder.
    launch.arguments = {QStringLiteral("/YKF=") + worksDefinition, QStringLiteral("/DATA=") + kIndexDataFileName,
                        QStringLiteral("/orv=orvane"), QStringLiteral("/ver=") + QString::number(majorVersion)};
    launch.workingFolder = exchangeFolder;
    return launch;
}

OutsideLaunch MailSenderLaunch(const QString& dataFile, const QString& partnerAddress)
{
    OutsideLaunch launch;
    launch.program = outsideProgramPath(kMailSender);
    if (!partnerAddress.isEmpty())
        launch.arguments << partnerAddress;
    useTempFolderOf(launch, dataFile);
    return launch;
}

OutsideLaunch MailReceiverLaunch(const QString& orderFile)
{
    OutsideLaunch launch;
    launch.program = outsideProgramPath(kMailReceiver);
    launch.arguments << QDir::toNativeSeparators(orderFile);
    useTempFolderOf(launch, orderFile);
    return launch;
}

} // namespace platform
