#include "common/DataFolder.h"

#include "common/AppState.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/XmlHelpers.h"
#include "platform/OutsideFile.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString kTrue = QStringLiteral("True");
const QString kPath = QStringLiteral("path");
const QString kVer = QStringLiteral("ver");

QString listIn(const QString& folder)
{
    return folder + QLatin1Char('/') + kDeploymentListName;
}

// The entry's folder as a native relative path ("" for the folder itself); false for a path that would leave the
// program or data folder.
bool relativeFolder(const QString& path, QString& rel)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.startsWith(QLatin1Char('/')) || (p.size() >= 2 && p.at(1) == QLatin1Char(':')))
        return false;
    for (const QString& part : p.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    rel = p;
    return true;
}

QString joinFolder(const QString& base, const QString& rel)
{
    return rel.isEmpty() ? base : base + QLatin1Char('/') + rel;
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// The entries of a deployment list by "path" and the file elements of an entry by name (the first of each in
// document order, as a walk over the list finds them), so that deploying a list of many files costs a look-up
// per file instead of a walk over the list.
class ListIndex {
public:
    ListIndex() = default;
    explicit ListIndex(const XmlNode& root)
    {
        for (const XmlNode& e : root.childElements())
            entryAdded(e);
    }

    XmlNode entry(const QString& path) const { return m_entries.value(path); }

    XmlNode file(const XmlNode& entry, const QString& name)
    {
        return filesOf(entry).value(name);
    }

    // Registers an element appended to the list's root or to an entry.
    void entryAdded(const XmlNode& entry) { addFirst(m_entries, entry.attribute(kPath), entry); }
    void fileAdded(const XmlNode& entry, const XmlNode& file) { addFirst(filesOf(entry), file.text(), file); }

private:
    static void addFirst(QHash<QString, XmlNode>& index, const QString& key, const XmlNode& node)
    {
        if (!index.contains(key))
            index.insert(key, node);
    }

    QHash<QString, XmlNode>& filesOf(const XmlNode& entry)
    {
        auto it = m_files.find(entry.raw());
        if (it == m_files.end()) {
            it = m_files.insert(entry.raw(), {});
            for (const XmlNode& f : entry.childElements())
                addFirst(*it, f.text(), f);
        }
        return *it;
    }

    QHash<QString, XmlNode> m_entries;
    QHash<const void*, QHash<QString, XmlNode>> m_files;
};

QString programFolder()
{
    return platform::programFolder();
}

QString dataFolder()
{
    return Glob().DataFolder;
}

// The data folder's list is written as the installation writes its own.
XmlWriteOptions listWriteOptions()
{
    XmlWriteOptions o;
    o.encoding = QStringLiteral("shift_jis");
    o.declaration = kXmlDeclShiftJisUpper;
    o.indent = true;
    o.crlf = true;
    return o;
}

// An empty list with the installation's root name, standing for a recorded list that cannot be read.
XmlDocument emptyList(const QString& rootName)
{
    XmlDocument d = XmlDocument::create();
    d.setDocumentElement(d.createElement(rootName.isEmpty() ? QStringLiteral("QuillonFiles") : rootName));
    return d;
}

QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r' || bytes.at(i) == '\n') {
            lines << bytes.mid(start, i - start);
            if (bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size())
        lines << bytes.mid(start);
    return lines;
}

// The deployment's copies are not waited for one by one: the record, which names what was deployed, is written
// only after the data folder's file system has been flushed (DeploymentRecord::save).
// `text` followed by `why` on a line of its own when there is a reason.
QString withReason(const QString& text, const QString& why)
{
    return why.isEmpty() ? text : text + QStringLiteral("\r\n") + why;
}

void copyOrThrow(const QString& source, const QString& target)
{
    int error = 0;
    int readError = 0;
    if (!CopyFileSilent(nullptr, NativePath(source), NativePath(target), CopyDurability::Cached, &error, &readError))
        throw AppError(75,
                       withReason(QStringLiteral("ファイルをコピーできません。(") + QDir::toNativeSeparators(source)
                                      + QStringLiteral(" → ") + QDir::toNativeSeparators(target) + QLatin1Char(')'),
                                  readError != 0 ? ReadFailureReason(readError)
                                      : error != 0 ? platform::writeFailureText(NativePath(target), error)
                                                   : QString()));
}

} // namespace

QString GetSpecialFolder(int csidl)
{
    QString path;
    switch (csidl) {
    case Csidl::Personal:
        path = platform::documentsFolder();
        break;
    case Csidl::AppData:
    case Csidl::LocalAppData:
        path = platform::userDataLocation();
        break;
    case Csidl::CommonAppData:
        path = platform::userLogLocation();
        break;
    default:
        break;
    }
    if (path.isEmpty())
        MsgBox(QStringLiteral("フォルダパス取得に失敗しました。"), MB::OKOnly | MB::Exclamation,
               QStringLiteral("SHGetFolderPath"));
    return path;
}

int CreateFolderChain(const QString& folder)
{
    QString native = folder;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(native).isDir())
        return 0;
    if (QDir().mkpath(native) && QFileInfo(native).isDir())
        return 0;
    MsgBox(QStringLiteral("フォルダを作成できません。(") + QDir::toNativeSeparators(native) + QLatin1Char(')'),
           MB::OKOnly | MB::Exclamation, QStringLiteral("SHCreateDirectoryEx"));
    return -1;
}

bool CreateFullPathFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString native = folder;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(native).isDir())
        return true;
    if (CreateFolderChain(native) == 0)
        return true;
    MsgBox(QStringLiteral("フォルダ作成に失敗しました。"), MB::OKOnly | MB::Exclamation,
           QStringLiteral("CreateFullPathFolder"));
    return false;
}

QString QuillonFolderPath(const QString& base, const QString& name)
{
    QString folderName = Glob().DataFolderName.isEmpty() ? name : Glob().DataFolderName;
    // The branding's name is one folder name; anything that would lead elsewhere is not taken.
    if (!isPlainFileName(folderName))
        folderName = name;
    return base + QStringLiteral("/Quillon/") + folderName + QLatin1Char('/') + QString::number(PICTORUM_VERSION_MAJOR);
}

QString GetQuillonFolderPath(const QString& name)
{
    const QString fallback = programFolder();
    if (name.isEmpty())
        return fallback;
    const QString base = GetSpecialFolder(Csidl::AppData);
    if (base.isEmpty())
        return fallback;
    const QString path = QuillonFolderPath(base, name);
    return CreateFullPathFolder(path) ? path : fallback;
}

bool CheckInstallQuillonFile()
{
    const QString prog = programFolder();
    const QString list = listIn(prog);
    QString failed;
    if (!QFileInfo(list).isFile()) {
        failed = QStringLiteral("ファイル:") + QDir::toNativeSeparators(list) + QStringLiteral("が");
    } else if (const XmlNode root = LoadXML(list); !root) {
        failed = QStringLiteral("ファイル:") + QDir::toNativeSeparators(list) + QStringLiteral("の内容が正しくありません。");
    } else {
        for (const XmlNode& entry : root.childElements()) {
            QString rel;
            const bool safe = relativeFolder(entry.attribute(kPath), rel);
            const QString folder = joinFolder(prog, rel);
            if (!safe || !QFileInfo(folder).isDir()) {
                failed = QStringLiteral("フォルダ:") + QDir::toNativeSeparators(safe ? folder : entry.attribute(kPath))
                    + QStringLiteral("が");
                break;
            }
            for (const XmlNode& file : entry.childElements()) {
                if (file.attribute(QStringLiteral("default")) != kTrue)
                    continue;
                const QString name = file.text();
                const QString path = folder + QLatin1Char('/') + name;
                if (!isPlainFileName(name) || !QFileInfo(path).isFile()) {
                    failed = QStringLiteral("ファイル:") + QDir::toNativeSeparators(path) + QStringLiteral("が");
                    break;
                }
            }
            if (!failed.isEmpty())
                break;
        }
    }
    if (failed.isEmpty())
        return true;
    MsgBox(QStringLiteral("\r\n") + failed + QStringLiteral("\r\n")
               + QStringLiteral("正常にインストールされていない可能性があります。再インストールして下さい。"),
           MB::OKOnly | MB::Critical, QStringLiteral("CheckInstallQuillonFile"));
    return false;
}

int CompareVersions(const QString& a, const QString& b, bool* ok)
{
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    bool good = true;
    int result = 0;
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        bool okA = true;
        bool okB = true;
        const qulonglong na = i < pa.size() ? pa.at(i).trimmed().toULongLong(&okA) : 0;
        const qulonglong nb = i < pb.size() ? pb.at(i).trimmed().toULongLong(&okB) : 0;
        if (!okA || !okB) {
            good = false;
            result = 0;
            break;
        }
        if (result == 0 && na != nb)
            result = na < nb ? -1 : 1;
    }
    if (ok)
        *ok = good;
    return result;
}

namespace {

// The installation's list and the data folder's record of what was deployed, each read once for a whole
// deployment; the record is written back by save(), once, when something was recorded.
class DeploymentRecord {
public:
    // True when the installed file must be deployed at `version` (see CheckIniCopy).
    bool mustDeploy(const QString& path, const QString& version, const QString& fileName)
    {
        if (version.isEmpty())
            return false;
        QString rel;
        if (!relativeFolder(path, rel) || !isPlainFileName(fileName))
            return false;
        if (!QFileInfo(joinFolder(programFolder(), rel) + QLatin1Char('/') + fileName).isFile())
            return false;
        if (!QFileInfo::exists(joinFolder(dataFolder(), rel) + QLatin1Char('/') + fileName))
            return true;
        // A recorded list that cannot be read counts as empty: everything is deployed again.
        if (!loadRecorded(false))
            return true;
        const XmlNode entry = m_recordedIndex.entry(path);
        if (!entry)
            return true;
        const XmlNode file = m_recordedIndex.file(entry, fileName);
        if (!file)
            return true;
        const QString recordedVersion = file.attribute(kVer);
        if (recordedVersion.isEmpty())
            return true;
        bool ok = false;
        const int cmp = CompareVersions(version, recordedVersion, &ok);
        if (!ok) {
            MsgBox(QStringLiteral("バージョンの形式が正しくありません。(") + recordedVersion + QStringLiteral(" / ") + version
                       + QLatin1Char(')'),
                   MB::OKOnly | MB::Exclamation, QStringLiteral("CheckIniCopy"));
            return false;
        }
        // Deploy a newer installation, and an older one after a downgrade.
        return cmp != 0;
    }

    // Records a deployed version in memory (see UpdIniCopy).
    void record(const QString& path, const QString& version, const QString& fileName)
    {
        m_log.append({path, version, fileName});
        apply(path, version, fileName);
    }

    // Writes the record when something was recorded; throws AppError when it cannot be written. Another program may
    // have deployed and recorded since this one read the record: what this one recorded is put into the record as it
    // stands on disk, read holding its lock (platform/UserFile.h).
    void save()
    {
        if (!m_changed)
            return;
        // What the record names is on the disk before the record.
        FlushFileSystem(dataFolder());
        const QString path = listIn(dataFolder());
        QString why;
        const bool written = platform::ChangeUserFile(
            path,
            [&](const std::optional<QByteArray>& current) {
                m_recorded = current ? XmlDocument::parse(*current) : XmlDocument();
                m_recordedIndex = m_recorded ? ListIndex(m_recorded.documentElement()) : ListIndex();
                m_recordedRead = true;
                for (const Recorded& r : std::as_const(m_log))
                    apply(r.path, r.version, r.fileName);
                try {
                    return platform::UserFileResult::write(m_recorded.toBytes(listWriteOptions()));
                } catch (const AppError& e) {
                    return platform::UserFileResult::refuse(e.description());
                }
            },
            &why);
        if (!written)
            throw AppError(75,
                           withReason(QStringLiteral("ファイルに書き込めません。(") + QDir::toNativeSeparators(path)
                                          + QLatin1Char(')'),
                                      why));
        m_changed = false;
        m_log.clear();
    }

private:
    struct Recorded {
        QString path;
        QString version;
        QString fileName;
    };

    // Records a deployed version in the record in memory.
    void apply(const QString& path, const QString& version, const QString& fileName)
    {
        if (!loadInstalled())
            return;
        const XmlNode entry = m_installedIndex.entry(path);
        if (!entry)
            return;
        const XmlNode file = fileName.isEmpty() ? XmlNode() : m_installedIndex.file(entry, fileName);
        loadRecorded(true);
        XmlNode recordedEntry = m_recordedIndex.entry(path);
        if (!recordedEntry) {
            // The entry as installed, holding only what has been deployed so far.
            recordedEntry = m_recorded.documentElement().appendChild(m_recorded.importNode(entry, false));
            m_recordedIndex.entryAdded(recordedEntry);
            m_changed = true;
        }
        if (fileName.isEmpty()) {
            if (recordedEntry.attribute(kVer) != version) {
                recordedEntry.setAttribute(kVer, version);
                m_changed = true;
            }
            return;
        }
        XmlNode recordedFile = m_recordedIndex.file(recordedEntry, fileName);
        if (!recordedFile && file) {
            recordedFile = recordedEntry.appendChild(file);
            m_recordedIndex.fileAdded(recordedEntry, recordedFile);
            m_changed = true;
        }
        if (recordedFile && recordedFile.attribute(kVer) != version) {
            recordedFile.setAttribute(kVer, version);
            m_changed = true;
        }
    }

    bool loadInstalled()
    {
        if (!m_installedRead) {
            m_installedRead = true;
            m_installed = XmlDocument::load(listIn(programFolder()));
            if (m_installed)
                m_installedIndex = ListIndex(m_installed.documentElement());
        }
        return !m_installed.isNull();
    }

    // The record as it stands; with `orEmpty`, one that cannot be read is replaced by an empty list named as the
    // installation's list is.
    bool loadRecorded(bool orEmpty)
    {
        if (!m_recordedRead) {
            m_recordedRead = true;
            m_recorded = XmlDocument::load(listIn(dataFolder()));
            if (m_recorded)
                m_recordedIndex = ListIndex(m_recorded.documentElement());
        }
        if (!m_recorded && orEmpty) {
            m_recorded = emptyList(loadInstalled() ? m_installed.documentElement().name() : QString());
            m_recordedIndex = ListIndex(m_recorded.documentElement());
            m_changed = true;
        }
        return !m_recorded.isNull();
    }

    bool m_installedRead = false;
    XmlDocument m_installed;
    ListIndex m_installedIndex;
    bool m_recordedRead = false;
    XmlDocument m_recorded;
    ListIndex m_recordedIndex;
    bool m_changed = false;
    QList<Recorded> m_log; // what this run recorded, in order
};

} // namespace

bool CheckIniCopy(const QString& path, const QString& version, const QString& fileName)
{
    return DeploymentRecord().mustDeploy(path, version, fileName);
}

void UpdIniCopy(const QString& path, const QString& version, const QString& fileName)
{
    try {
        DeploymentRecord record;
        record.record(path, version, fileName);
        record.save();
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Exclamation, QStringLiteral("UpdIniCopy"));
    }
}

bool Update_IniFile(const QString& target, const QString& source)
{
    try {
        // Both through the gate: a FIFO or a device at the user's file holds nothing. The user's file is read and
        // written holding its lock (platform/UserFile.h): another program may change it meanwhile.
        const std::optional<QByteArray> newBytes = platform::readOutsideFile(source);
        bool bothRead = newBytes.has_value();
        QString why;
        const bool written = platform::ChangeUserFile(
            target,
            [&](const std::optional<QByteArray>& oldBytes) {
                if (!oldBytes || !newBytes) {
                    bothRead = false;
                    return platform::UserFileResult::keep();
                }
                QList<QByteArray> oldLines = splitLines(*oldBytes);
                const QList<QByteArray> newLines = splitLines(*newBytes);
                // The positions of every old line by its text: each new line clears the first old line of the same text
                // that no earlier new line has cleared, found without a search through the old lines.
                struct Positions {
                    QList<qsizetype> at;
                    qsizetype next = 0;
                };
                QHash<QByteArray, Positions> positions;
                positions.reserve(oldLines.size());
                for (qsizetype i = 0; i < oldLines.size(); ++i)
                    positions[oldLines.at(i)].at.append(i);
                QByteArray out;
                for (const QByteArray& line : newLines) {
                    const auto found = positions.find(line);
                    if (found != positions.end() && found->next < found->at.size())
                        oldLines[found->at.at(found->next++)].clear();
                    if (!line.isEmpty())
                        out += line + "\r\n";
                }
                for (const QByteArray& line : oldLines)
                    if (!line.isEmpty())
                        out += line + "\r\n";
                return platform::UserFileResult::write(out);
            },
            &why);
        if (written && !bothRead)
            throw AppError(53, QStringLiteral("ファイルが見つかりません。"));
        if (!written)
            throw AppError(75, withReason(QStringLiteral("パス名が無効です。"), why));
        return true;
    } catch (const AppError& e) {
        MsgBox(e.description() + QLatin1Char(' ') + QString::number(e.number()) + QStringLiteral(" (Update_IniFile)"),
               MB::OKOnly);
        return false;
    }
}

bool SetQuillonFolder()
{
    const QString prog = programFolder();
    const QString data = dataFolder();
    if (data.isEmpty() || data == prog)
        return true;
    if (!CheckInstallQuillonFile())
        return false;
    // Each folder is listed at most once while names are looked up without regard to case.
    const NativePathCache listings;
    try {
        const QString installedList = listIn(prog);
        const QString recordedList = listIn(data);
        const XmlNode root = LoadXML(installedList);
        if (!root)
            return true;
        // The record begins as the installation's list; a damaged record starts again from an empty one, so that
        // everything is deployed and recorded anew. Looked at holding its lock: another program may be starting too.
        QString why;
        const bool recordReady = platform::ChangeUserFile(
            recordedList,
            [&](const std::optional<QByteArray>& current) {
                if (!current) {
                    const std::optional<QByteArray> installed = platform::readOutsideFile(installedList);
                    return installed
                        ? platform::UserFileResult::write(*installed)
                        : platform::UserFileResult::refuse(
                            QStringLiteral("ファイルをコピーできません。(") + QDir::toNativeSeparators(installedList)
                            + QStringLiteral(" → ") + QDir::toNativeSeparators(recordedList) + QLatin1Char(')'));
                }
                if (XmlDocument::parse(*current))
                    return platform::UserFileResult::keep();
                return platform::UserFileResult::write(emptyList(root.name()).toBytes(listWriteOptions()));
            },
            &why);
        if (!recordReady)
            throw AppError(75, why);

        // Versions are recorded in memory and written once, also when an error stops the deployment.
        DeploymentRecord record;
        struct SaveRecord {
            DeploymentRecord& record;
            bool done = false;
            ~SaveRecord()
            {
                if (!done) {
                    try {
                        record.save();
                    } catch (const AppError&) {
                        // the deployment's own error is the one shown
                    }
                }
            }
        } saveRecord{record};
        for (const XmlNode& entry : root.childElements()) {
            const QString path = entry.attribute(kPath);
            QString rel;
            if (!relativeFolder(path, rel))
                continue;
            const QString source = joinFolder(prog, rel);
            const QString target = joinFolder(data, rel);
            if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
                throw AppError(75, QStringLiteral("フォルダを作成できません。(") + QDir::toNativeSeparators(target)
                                       + QLatin1Char(')'));

            if (!entry.hasChildNodes()) {
                // A folder entry: every file of the folder.
                const QString version = entry.attribute(kVer);
                for (const QFileInfo& f : QDir(source).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
                    if (record.mustDeploy(path, version, f.fileName()))
                        copyOrThrow(f.filePath(), target + QLatin1Char('/') + f.fileName());
                record.record(path, version, QString());
                continue;
            }

            for (const XmlNode& file : entry.childElements()) {
                const QString name = file.text();
                const QString version = file.attribute(kVer);
                if (!isPlainFileName(name) || !record.mustDeploy(path, version, name))
                    continue;
                const QString from = source + QLatin1Char('/') + name;
                const QString to = target + QLatin1Char('/') + name;
                bool deployed = true;
                if (file.attribute(QStringLiteral("default")) == kTrue) {
                    copyOrThrow(from, to);
                } else if (file.attribute(QStringLiteral("Update")) == kTrue) {
                    if (QFileInfo::exists(to))
                        deployed = Update_IniFile(to, from);
                    else
                        copyOrThrow(from, to);
                } else if (QFileInfo::exists(to)) {
                    DeleteFileForce(to);
                }
                // A merge that failed is tried again at the next start.
                if (deployed)
                    record.record(path, version, name);
            }
        }
        saveRecord.done = true;
        try {
            record.save();
        } catch (const AppError& e) {
            MsgBox(e.description(), MB::OKOnly | MB::Exclamation, QStringLiteral("UpdIniCopy"));
        }
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Exclamation, QStringLiteral("SetQuillonFolder"));
    }
    return true;
}
