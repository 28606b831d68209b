#include "exchange/MailReceiver.h"

#include "album/ImportSource.h"
#include "album/PartialCopies.h"
#include "album/RecMail.h"
#include "common/Cp932Losses.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/StringFunctions.h"
#include "exchange/MailDataFile.h"
#include "exchange/MailStore.h"
#include "platform/DiskSync.h"
#include "platform/OutsidePrograms.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "ui/Waitfrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <sys/stat.h>

Q_DECLARE_LOGGING_CATEGORY(lcMailStore)

namespace {

const QString kOrderFileName = QStringLiteral("mailorder.txt");
const QString kWorkFolderName = QStringLiteral("ORVANEMAIL");
const QString kResultListName = QStringLiteral("resmail.txt");

// Copies a received message folder: folders and plain files only; a link anywhere refuses the whole message.
bool copyMessage(const QString& source, const QString& target, QString* reason)
{
    if (!QDir().mkpath(target)) {
        *reason = QStringLiteral("フォルダを作成できません: ") + QDir::toNativeSeparators(target);
        return false;
    }
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString to = target + QLatin1Char('/') + e.fileName();
        if (e.isSymLink()) {
            *reason = QStringLiteral("リンクは受け取れません: ") + VisibleName(e.fileName());
            return false;
        }
        // A FIFO or a device would hold the copy (or never end it).
        if (!e.isDir() && !e.isFile()) {
            *reason = QStringLiteral("通常のファイルではないため受け取れません: ") + VisibleName(e.fileName());
            return false;
        }
        if (e.isDir()) {
            if (!copyMessage(e.filePath(), to, reason))
                return false;
            continue;
        }
        int error = 0;
        int readError = 0;
        if (!CopyFileSilent(nullptr, e.filePath(), to, CopyDurability::Durable, &error, &readError)) {
            *reason = error != 0 ? platform::writeFailureMessage(to, error)
                : readError != 0 ? VisibleName(e.fileName()) + QStringLiteral(" : ") + ReadFailureReason(readError)
                                 : QStringLiteral("ファイルを読み込めません。: ") + VisibleName(e.fileName());
            return false;
        }
    }
    return true;
}

} // namespace

MailReceiver::MailReceiver(const QString& dataFolder, const QString& mailFolder)
    : m_dataFolder(dataFolder), m_mailFolder(mailFolder.isEmpty() ? MailFolder() : mailFolder)
{
}

QByteArray MailReceiver::OrderFile(const ReceiveAccount& account, const QString& workFolder, Cp932Losses* losses)
{
    const QStringList lines = {
        QStringLiteral("Server,") + account.popServer,
        QStringLiteral("Account,") + account.userId,
        QStringLiteral("Password,") + account.storedPassword,
        QStringLiteral("MessageDir,") + QDir::toNativeSeparators(workFolder),
        QStringLiteral("ResultList,") + kResultListName,
    };
    if (losses)
        for (const QString& line : lines)
            losses->note(line.section(QLatin1Char(','), 0, 0), line);
    return platform::toCp932(platform::joinCrLf(lines));
}

bool MailReceiver::Receive(const ReceiveAccount& account, QWidget* parent, const Runner& run)
{
    const auto failed = [](const QString& reason) {
        MsgBox(QStringLiteral("Command_ToolReceiveMail") + reason, MB::OKOnly | MB::Exclamation);
        return false;
    };
    // Without the receiver nothing is written (a stand-in runner replaces it).
    if (!run && !MailProgramReady(platform::kMailReceiver))
        return false;
    const std::unique_ptr<PrivateMailFolder> privateFolder = MakePrivateMailFolder(m_mailFolder);
    if (!privateFolder->isValid())
        return failed(privateFolder->failureText());
    const QString work = privateFolder->filePath(kWorkFolderName);
    errno = 0;
    if (::mkdir(QFile::encodeName(work).constData(), 0700) != 0)
        return failed(platform::temporaryFolderFailureMessage(m_mailFolder, errno));
    const QString orderPath = privateFolder->filePath(kOrderFileName);
    QString reason;
    Cp932Losses losses;
    if (!WriteNewMailFile(orderPath, OrderFile(account, work, &losses), &reason, m_mailFolder))
        return failed(reason);
    if (!losses.isEmpty())
        MsgBox(losses.text(orderPath), MB::OKOnly | MB::Exclamation);

    const platform::OutsideLaunch launch = platform::MailReceiverLaunch(orderPath);
    bool started = true;
    if (run) {
        started = run(launch);
    } else {
        Waitfrm wait(parent);
        wait.FName = launch.program;
        wait.Arguments = launch.arguments;
        wait.Environment = launch.environment;
        wait.mode = 1;
        wait.EditionCode = QStringLiteral("1");
        wait.exec();
        started = !wait.failedToStart();
    }
    QFile::remove(orderPath);
    // A receiver that did not start has fetched nothing (the wait window has said why).
    if (!started)
        return false;

    m_workFolder = work;
    m_storedUids.clear();
    m_storedUidsRead = false;
    m_kept.clear();
    // The result list is the receiver's output in a folder of its own, read through the gate all outside files
    // pass; every line that cannot be stored is said in one message after the others are stored.
    const QString resultList = QDir(work).filePath(kResultListName);
    bool read = false;
    QString refusal;
    const QStringList lines = platform::readLinesCp932(resultList, &read, &refusal, kMaxResultListBytes);
    QStringList failures;
    for (const QString& line : lines) {
        QString failure;
        if (!line.trimmed().isEmpty() && !CopyMail(line, &failure))
            failures << failure;
    }
    m_workFolder.clear();
    m_storedUids.clear();
    m_storedUidsRead = false;
    if (!read && (QFileInfo::exists(resultList) || QFileInfo(resultList).isSymLink()))
        return failed(VisibleName(QDir::toNativeSeparators(resultList)) + QStringLiteral(" を読み込めません。(") + refusal
                      + QLatin1Char(')'));
    if (!failures.isEmpty())
        MsgBox(FailuresText(failures), MB::OKOnly | MB::Exclamation);
    // A folder of a mail's uid kept beside the one stored there (one a receive killed on the way set aside, beside a
    // folder made again at its place) is named once the mails are stored: it is the user's from now on.
    if (!m_kept.isEmpty())
        MsgBox(KeptMailFoldersText(m_kept), MB::OKOnly | MB::Information, QStringLiteral("メール受信"));
    m_kept.clear();
    return true;
}

ReplacementPlan MailReceiver::StoredMailPlan(const QString& store, const QString& uid)
{
    ReplacementPlan plan{QDir(store).filePath(uid), QString(), QString()};
    plan.builtAs = QDir(store).filePath(QLatin1Char('.') + uid);
    return plan;
}

QString MailReceiver::KeptMailFoldersText(const QStringList& kept)
{
    return QStringLiteral("受信したメールを保存しました。") + KeptSetAsidesText(kept);
}

QString MailReceiver::FailuresText(const QStringList& failures)
{
    if (failures.size() == 1)
        return failures.first();
    return QString::number(failures.size()) + QStringLiteral(" 件のメールを保存できませんでした。")
        + ListWithRest(failures, kShownFailures, QStringLiteral("\r\n\r\n"));
}

bool MailReceiver::CopyMail(const QString& line, QString* failure)
{
    int step = 1;
    QString reason;
    if (copyStep(line, &step, &reason))
        return true;
    QString text = QStringLiteral("CopyMail(") + QString::number(step) + QStringLiteral(" -") + reason;
    const QString folder = line.section(QLatin1Char('*'), 0, 0);
    if (!m_workFolder.isEmpty() && QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()
        && ImportSource::LiesInside(folder, m_workFolder)) {
        QString where;
        keepFailed(folder, MailStore::ReadUid(folder), &where);
        if (!where.isEmpty())
            text += QStringLiteral("\r\nこのメールは次のフォルダに残しました。\r\n") + QDir::toNativeSeparators(where);
    }
    if (failure)
        *failure = text;
    return false;
}

bool MailReceiver::copyStep(const QString& line, int* step, QString* reason)
{
    // 1: the message folder and its uid.
    *step = 1;
    const QString folder = line.section(QLatin1Char('*'), 0, 0);
    if (m_workFolder.isEmpty() || !ImportSource::LiesInside(folder, m_workFolder) || QFileInfo(folder).isSymLink()) {
        *reason = QStringLiteral("受信フォルダの外のメールです: ") + VisibleName(folder);
        return false;
    }
    bool readable = false;
    const QString uid = MailStore::ReadUid(folder, &readable);
    if (!readable) {
        *reason = QStringLiteral("uid.txt を読めません: ") + VisibleName(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!RecMail::IsUid(uid)) {
        *reason = QStringLiteral("メールの uid が正しくありません: ") + VisibleName(uid);
        return false;
    }
    // 2 and 3: the stored mails' uids. A folder without a readable uid is skipped (it cannot hold this mail).
    *step = 2;
    const QString store = MailStore::Folder(m_dataFolder);
    if (!m_storedUidsRead) {
        // What a receive killed while it stored a mail left goes first (a hidden folder it was building, a mail's
        // folder it had set aside comes back).
        RemoveDeadPartialCopies(store);
        const QFileInfoList stored =
            QDir(store).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& info : stored) {
            bool ok = false;
            const QString storedUid = MailStore::ReadUid(info.filePath(), &ok);
            if (ok)
                m_storedUids.insert(storedUid);
            else
                qCWarning(lcMailStore) << "mail store folder without a readable uid.txt skipped:" << info.filePath();
        }
        m_storedUidsRead = true;
    }
    *step = 3;
    if (m_storedUids.contains(uid))
        return true;
    // 4: the store.
    *step = 4;
    if (!QDir().mkpath(store)) {
        *reason = QStringLiteral("フォルダを作成できません: ") + QDir::toNativeSeparators(store);
        return false;
    }
    // 5: the copy under the uid, built in a hidden folder of the store (never listed as a mail) and put in place
    // whole; a folder of that uid that was there (one whose uid.txt cannot be read) is replaced only then.
    *step = 5;
    const QString target = QDir(store).filePath(uid);
    // Nothing is written or removed through a link at the mail's folder.
    if (QFileInfo(target).isSymLink()) {
        *reason = platform::linkRefusalText(QDir::toNativeSeparators(target));
        return false;
    }
    if (!ImportSource::LiesInside(target, store)) {
        *reason = QStringLiteral("保存先がメール保存フォルダの外にあります: ") + VisibleName(target);
        return false;
    }
    // The mail's folder held from here until it stands (another program's receive of the same mail refused); nothing
    // is written or removed through a link at it.
    Replacement replacement(StoredMailPlan(store, uid));
    switch (replacement.begin()) {
    case Replacement::Start::Ready: break;
    case Replacement::Start::Linked:
        *reason = platform::linkRefusalText(QDir::toNativeSeparators(target));
        return false;
    case Replacement::Start::InUse:
        *reason = QStringLiteral("メールを保存できません: ") + QDir::toNativeSeparators(target) + QStringLiteral("\r\n")
            + QStringLiteral("ほかのプログラムのウィンドウが同じメールを書き込み中です。");
        return false;
    case Replacement::Start::Failed: // and why the name could not be held
        *reason = QStringLiteral("メールを保存できません: ") + QDir::toNativeSeparators(target) + QStringLiteral("\r\n")
            + replacement.refused();
        return false;
    }
    PartialCopyFolder staging(target, replacement.plan().builtAs);
    if (!staging.ok()) {
        *reason = QStringLiteral("フォルダを作成できません: ") + QDir::toNativeSeparators(target);
        return false;
    }
    if (!copyMessage(folder, staging.path(), reason))
        return false;
    if (const Placing placing = replacement.put(staging); placing != Placing::Done) {
        *reason = QStringLiteral("メールを保存できません: ") + QDir::toNativeSeparators(target);
        if (placing == Placing::NotSynced) { // which write the disk did not take, and why
            *reason += QStringLiteral("\r\n") + platform::syncFailureText(platform::lastSyncFailure());
            // Told as failed: the mail in its place carries no proof of a complete one, so that no later receive
            // settles what it set aside on its word (that stays beside it).
            staging.finish();
        }
        return false;
    }
    m_storedUids.insert(uid);
    // Only what this receive set aside, or what one killed on the way set aside (a folder holding a mail's files):
    // never a folder of the user's named so.
    const auto holdsAMail = [](const QString& folder) {
        return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("uid.txt")))
            || QFileInfo::exists(QDir(folder).filePath(QStringLiteral("mailinfo.txt")));
    };
    for (const QString& kept : KeptSetAsidesOf(target, {staging.tag()}, holdsAMail))
        if (!m_kept.contains(kept))
            m_kept << kept;
    return true;
}

void MailReceiver::keepFailed(const QString& folder, const QString& name, QString* where)
{
    const QString failed = QDir(m_dataFolder).filePath(MailStore::kFailedName);
    const QString base = RecMail::IsUid(name) ? name : QStringLiteral("message");
    QString target = QDir(failed).filePath(base);
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = QDir(failed).filePath(base + QLatin1Char('-') + QString::number(n));
    QString reason;
    if (!QDir().mkpath(failed) || !copyMessage(folder, target, &reason)) {
        qCWarning(lcMailStore) << "failed message could not be kept:" << folder << reason;
        DeleteFolderIfExists(target);
        return;
    }
    *where = target;
}
