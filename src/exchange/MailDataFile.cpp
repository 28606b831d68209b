/*
 * Prepares the data file for the outside mail sender and hands it over. MailDataFile::create makes
 * a fresh private folder under the temporary location and writes the content into it as a new file
 * readable only by its owner. It then holds the folder object, so the folder lives as long as the
 * MailDataFile. SendMailData runs the sender in a wait dialog and judges the outcome by whether
 * the file is still there afterwards. The free helpers check that the sender program is installed,
 * choose the temporary folder and read the partner's address.
 */
#include "exchange/MailDataFile.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "exchange/MailDataWriter.h"
#include "exchange/MailSettings.h"
#include "platform/OutsidePrograms.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/SaveFile.h"
#include "ui/Waitfrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

bool MailProgramReady(const QString& name)
{
    if (platform::outsideProgramInstalled(name))
        return true;
    // The message names the path where the sender program was expected.
    MsgBox(platform::OutsideProgramMissingText(platform::outsideProgramPath(name)), MB::OKOnly | MB::Exclamation);
    return false;
}

QString MailFolder()
{
    // TEMP is tried before TMP, and only the first ';'-separated entry is used, trimmed:
    // "/tmp/a;/tmp/b" gives "/tmp/a". An empty variable falls through to the next one.
    for (const char* name : {"TEMP", "TMP"}) {
        const QString first = qEnvironmentVariable(name).section(QLatin1Char(';'), 0, 0).trimmed();
        if (!first.isEmpty())
            return first;
    }
    const QString own = platform::privateTempFolder();
    return own.isEmpty() ? QDir::tempPath() : own;
}

bool IsMailAddress(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^[A-Za-z0-9._%+][A-Za-z0-9._%+-]*@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return form.match(text).hasMatch();
}

QString PartnerAddress(const QString& filesFolder)
{
    const QString address = platform::ReadProfileString(QStringLiteral("ReceiveMail"), QStringLiteral("OtherMail"),
                                                        QString(), QDir(filesFolder).filePath(kMailInfoFileName), 1024)
                                .trimmed();
    // An address that does not match the form is treated as no address at all.
    return IsMailAddress(address) ? address : QString();
}

MailDataFile::MailDataFile() = default;

MailDataFile::~MailDataFile() = default;

PrivateMailFolder::PrivateMailFolder(const QString& parent) : m_parent(parent)
{
    // mkdtemp makes the folder with a name no one can guess, for its owner only (mode 0700).
    QByteArray name = QFile::encodeName(parent + QStringLiteral("/pictorum-mail-XXXXXX"));
    // errno is cleared so that a failure which sets no errno is still reported, as EIO.
    errno = 0;
    if (::mkdtemp(name.data()))
        m_path = QFile::decodeName(name);
    else
        m_error = errno != 0 ? errno : EIO;
}

PrivateMailFolder::~PrivateMailFolder()
{
    // The folder is removed only when one was actually made and keep has not switched off its
    // removal.
    if (m_autoRemove && !m_path.isEmpty())
        DeleteFolderIfExists(m_path);
}

QString PrivateMailFolder::filePath(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}

QString PrivateMailFolder::failureText() const
{
    // A valid folder gives an empty text.
    return isValid() ? QString() : platform::temporaryFolderFailureMessage(m_parent, m_error);
}

std::unique_ptr<PrivateMailFolder> MakePrivateMailFolder(const QString& parent)
{
    return std::make_unique<PrivateMailFolder>(parent);
}

bool WriteNewMailFile(const QString& path, const QByteArray& content, QString* error, const QString& temporaryFolder)
{
    // A temporary folder without room is named as such; any other failure names the file.
    const auto failed = [&](int number, const QString& systemText = QString()) {
        *error = temporaryFolder.isEmpty() ? platform::writeFailureMessage(path, number, systemText)
                                           : platform::temporaryFileFailureMessage(path, number, systemText,
                                                                                   temporaryFolder);
    };
    int failure = 0;
    // O_EXCL makes the open fail when anything already exists at the path, including a symbolic
    // link. Mode 0600 limits the new file to its owner.
    const int fd = platform::openForWriting(path, O_WRONLY | O_CREAT | O_EXCL, &failure, 0600);
    if (fd < 0) {
        failed(failure);
        return false;
    }
    QFile file;
    // errno is cleared so FileWriteFailureOf sees only the error from this open, write or flush.
    errno = 0;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) || file.write(content) != content.size()
        || !file.flush()) {
        const FileWriteFailure why = FileWriteFailureOf(file, errno);
        failed(why.error, why.text);
        // If QFile never opened the descriptor, it does not own it and it is closed by hand.
        // Otherwise file.close() closes it through AutoCloseHandle. The partly written file is
        // then removed.
        if (!file.isOpen())
            ::close(fd);
        file.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

bool MailDataFile::create(const QByteArray& content, const QString& folder)
{
    // The path is cleared first, so after a failed create exists() gives false. m_folder is
    // replaced only on success.
    m_path.clear();
    auto dir = MakePrivateMailFolder(folder.isEmpty() ? MailFolder() : folder);
    if (!dir->isValid()) {
        m_error = dir->failureText();
        return false;
    }
    const QString path = dir->filePath(platform::kMailDataFileName);
    if (!WriteNewMailFile(path, content, &m_error, dir->parent()))
        return false;
    // Moving the folder into the member ties the folder's lifetime, and its removal, to this
    // object.
    m_folder = std::move(dir);
    m_path = path;
    m_error.clear();
    return true;
}

bool MailDataFile::create(const MailDataWriter& writer, const QString& folder)
{
    if (!create(writer.bytes(), folder))
        return false;
    // Losses reported by the writer are shown with the file's path, but the file still counts as
    // created.
    if (!writer.losses().isEmpty())
        MsgBox(writer.losses().text(m_path), MB::OKOnly | MB::Exclamation);
    return true;
}

bool MailDataFile::exists() const
{
    return !m_path.isEmpty() && QFileInfo::exists(m_path);
}

void MailDataFile::remove()
{
    if (exists())
        QFile::remove(m_path);
}

void MailDataFile::keep()
{
    if (m_folder)
        m_folder->setAutoRemove(false);
}

bool SendMailData(MailDataFile& file, const QString& partnerAddress, const QString& editionCode, QWidget* parent,
                  bool keepLeftFile)
{
    const platform::OutsideLaunch launch = platform::MailSenderLaunch(file.path(), partnerAddress);
    Waitfrm wait(parent);
    wait.FName = launch.program;
    wait.Arguments = launch.arguments;
    wait.Environment = launch.environment;
    wait.mode = 1;
    wait.EditionCode = editionCode;
    wait.exec();
    // A file still present when the sender ends counts as not sent. It is then either kept, with
    // its folder no longer removed, or deleted.
    if (file.exists()) {
        if (keepLeftFile)
            file.keep();
        else
            file.remove();
        return false;
    }
    return true;
}
