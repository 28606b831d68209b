#include "printing/Batchlist.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

const QString kRoot = QStringLiteral("BatchList");
const QString kElement = QStringLiteral("Batch");
const QString kNameAttribute = QStringLiteral("BatchName");
const QString kFileAttribute = QStringLiteral("BatchFileName");

// The entries of the list file as its stream comes: the two attributes of each element below the root, up to the
// first child of the root that is no entry (an element without its two attributes, a text).
class ListEntries : public XmlStreamHandler {
public:
    QList<QPair<QString, QString>> entries;
    bool complete = true;

    bool startElement(const QString&, const XmlStreamAttributes& attributes) override
    {
        if (m_depth++ != 1 || !complete)
            return true;
        if (!attributes.contains(kNameAttribute) || !attributes.contains(kFileAttribute))
            complete = false;
        else
            entries.append({attributes.value(kNameAttribute), attributes.value(kFileAttribute)});
        return true;
    }
    bool endElement() override
    {
        --m_depth;
        return true;
    }
    bool text(QStringView) override
    {
        if (m_depth == 1)
            complete = false;
        return true;
    }

private:
    int m_depth = 0;
};

QString keyOf(qint64 n)
{
    return QStringLiteral("B") + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

// The entries of the list file's bytes `bytes` (of `path`), all of them: false with `why` (naming the file) when the
// bytes do not parse or an entry lacks one of its two attributes, as nothing of such a list may be written back.
bool wholeEntries(const QByteArray& bytes, const QString& path, QList<QPair<QString, QString>>& entries, QString* why)
{
    ListEntries list;
    XmlStream stream(bytes, list, path);
    if (!stream.readAll()) {
        *why = platform::failureNamingFile(path, stream.error().reason);
        return false;
    }
    if (!list.complete) {
        *why = platform::failureNamingFile(path, QStringLiteral("名前かファイル名のない印刷ジョブがあります。"));
        return false;
    }
    entries = list.entries;
    return true;
}

// The list file's bytes for `entries`: Shift_JIS, the declaration, no indentation.
QByteArray listBytes(const QList<QPair<QString, QString>>& entries)
{
    XmlDocument document = XmlDocument::create();
    XmlNode root = document.setDocumentElement(document.createElement(kRoot));
    for (const auto& [name, fileName] : entries) {
        XmlNode element = root.appendElement(kElement);
        element.setAttribute(kNameAttribute, name);
        element.setAttribute(kFileAttribute, fileName);
    }
    XmlWriteOptions options;
    options.encoding = QStringLiteral("Shift_JIS");
    options.declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
    return document.toBytes(options);
}

} // namespace

Batchlist::~Batchlist()
{
    for (const BatchPtr& job : m_items)
        job->setParent(nullptr);
}

BatchPtr Batchlist::Add()
{
    return append(NewBatchKey());
}

BatchPtr Batchlist::append(const QString& key)
{
    auto job = std::make_shared<Batch>();
    job->setParent(this);
    job->setKey(key);
    m_items.append(job);
    noteKey(key);
    return job;
}

void Batchlist::Remove(const QString& key)
{
    const int index = IndexOfBatch(key);
    if (index == 0)
        return;
    const BatchPtr job = m_items.at(index - 1);
    const QString path = job->BatchFullPath();
    if (!path.isEmpty())
        DeleteFileForce(path);
    job->setParent(nullptr);
    m_items.removeAt(index - 1);
}

BatchPtr Batchlist::Item(const QString& key) const
{
    const int index = IndexOfBatch(key);
    return index > 0 ? m_items.at(index - 1) : nullptr;
}

int Batchlist::IndexOfBatch(const QString& key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->key() == key)
            return int(i + 1);
    }
    return 0;
}

QString Batchlist::NewBatchKey() const
{
    QSet<QString> keys;
    QSet<QString> taken; // file names in upper case
    for (const BatchPtr& job : m_items) {
        keys.insert(job->key());
        taken.insert(job->BatchFileName().toUpper());
    }
    const QString folder = NativePath(m_folder);
    if (!folder.isEmpty()) {
        for (const QString& name :
             QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            taken.insert(name.toUpper());
    }
    for (qint64 n = 0;; ++n) {
        const QString key = keyOf(n);
        if (!keys.contains(key) && !taken.contains((key + kBatchFileExtension).toUpper()))
            return key;
    }
}

bool Batchlist::NameInUse(const QString& name) const
{
    const QString wanted = TrimSpaces(name);
    for (const BatchPtr& job : m_items) {
        if (TrimSpaces(job->BatchName()) == wanted)
            return true;
    }
    return false;
}

bool Batchlist::IsBareFileName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() == 0)
            return false;
    }
    return true;
}

bool Batchlist::Load()
{
    const QString path = NativePath(ListFilePath());
    XmlParseError error;
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, &refusal, platform::OutsideFileLimits{kMaxListBytes});
    ListEntries list;
    if (bytes) {
        // Read as a stream: only the entries are kept, not a tree of the file.
        XmlStream stream(*bytes, list, path);
        if (!stream.readAll())
            error = stream.error();
    } else {
        error.reason = platform::outsideFileRefusalText(refusal);
    }
    if (!bytes || !error.reason.isEmpty()) {
        // No list file is an empty list; one that is refused or does not parse is said (its jobs are not listed).
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            ShowParseError(error, path);
        return false;
    }
    // A loaded job's key only tells it from the others (its file keeps its stored name): the first "B" + n that no
    // job has. Keys are only added while the list loads, so the first free n never goes down: the search goes on
    // from the last key given, in the set of the keys taken.
    QSet<QString> keys;
    keys.reserve(m_items.size());
    for (const BatchPtr& job : std::as_const(m_items))
        keys.insert(job->key());
    qint64 n = 0;
    for (const auto& [name, fileName] : std::as_const(list.entries)) {
        while (keys.contains(keyOf(n)))
            ++n;
        const QString key = keyOf(n);
        keys.insert(key);
        const BatchPtr job = append(key);
        job->setBatchName(name);
        job->setBatchFileName(fileName);
    }
    // An entry without its two attributes ended the load; the jobs read before it stay.
    return list.complete;
}

int Batchlist::RemoveDeadJobFiles() const
{
    const QString folder = NativePath(m_folder);
    const platform::FolderAlone alone(folder);
    if (folder.isEmpty() || m_fileName.isEmpty() || !alone.held())
        return 0;
    // The list as it stands now (another program may have registered jobs since this one was read), read without a
    // word: a list that cannot be read whole names nothing for sure, and then nothing goes.
    QSet<QString> listed;
    const QString path = QDir(folder).filePath(m_fileName);
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        const std::optional<QByteArray> bytes =
            platform::readOutsideFile(path, nullptr, platform::OutsideFileLimits{kMaxListBytes});
        if (!bytes)
            return 0;
        ListEntries list;
        XmlStream stream(*bytes, list, path);
        if (!stream.readAll() || !list.complete)
            return 0;
        for (const auto& entry : std::as_const(list.entries))
            listed.insert(entry.second.toUpper());
    }
    static const QRegularExpression jobFile(QStringLiteral("^B[0-9]{7,}\\.BATCH$"),
                                            QRegularExpression::CaseInsensitiveOption);
    int removed = platform::RemoveMarkedTemporaries(folder, m_fileName);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (name.startsWith(platform::kMarkedTemporaryPrefix)) {
            // A job file's temporary: ".pictorum-<job file>.<tag>".
            const QString rest = name.mid(platform::kMarkedTemporaryPrefix.size());
            const QString job = rest.left(rest.indexOf(QLatin1Char('.'), rest.indexOf(QLatin1Char('.')) + 1));
            if (jobFile.match(job).hasMatch())
                removed += platform::RemoveMarkedTemporaries(folder, job);
        } else if (jobFile.match(name).hasMatch() && !listed.contains(name.toUpper())) {
            if (QFile::remove(dir.filePath(name)))
                ++removed;
        }
    }
    return removed;
}

bool Batchlist::Save(QString* errorText) const
{
    const QString path = NativePath(ListFilePath());
    QString why;
    try {
        QList<QPair<QString, QString>> entries;
        for (const BatchPtr& job : m_items)
            entries.append({job->BatchName(), job->BatchFileName()});
        if (platform::ReplaceUserFile(path, listBytes(entries), &why))
            return true;
        if (errorText)
            *errorText = why;
        return false;
    } catch (const AppError& e) {
        why = e.description();
    }
    if (errorText)
        *errorText = platform::failureNamingFile(path, why);
    return false;
}

void Batchlist::noteKey(const QString& key)
{
    bool ok = false;
    const qint64 n = key.mid(1).toLongLong(&ok);
    if (ok && key.startsWith(QLatin1Char('B')))
        m_keysGiven = std::max(m_keysGiven, n + 1);
}

void Batchlist::adopt(const QList<QPair<QString, QString>>& entries)
{
    // A job listed before keeps its key, found by its stored file name (case ignored); the others take the first
    // keys no job has.
    QHash<QString, QList<BatchPtr>> before;
    for (const BatchPtr& job : std::as_const(m_items))
        before[job->BatchFileName().toUpper()].append(job);
    QList<BatchPtr> kept;
    QSet<QString> keys;
    QList<qsizetype> fresh;
    for (const auto& [name, fileName] : entries) {
        QList<BatchPtr>& same = before[fileName.toUpper()];
        BatchPtr job = same.isEmpty() ? nullptr : same.takeFirst();
        if (job) {
            keys.insert(job->key());
        } else {
            job = std::make_shared<Batch>();
            job->setParent(this);
            fresh.append(kept.size());
        }
        job->setBatchName(name);
        job->setBatchFileName(fileName);
        kept.append(job);
    }
    // A key this list gave before is not given again: a job new to the list is never taken for one it held (in the
    // batch print window, for one whose tick or selection it showed).
    qint64 n = m_keysGiven;
    for (const qsizetype i : std::as_const(fresh)) {
        while (keys.contains(keyOf(n)))
            ++n;
        keys.insert(keyOf(n));
        kept[i]->setKey(keyOf(n));
        noteKey(keyOf(n));
    }
    for (const QList<BatchPtr>& gone : std::as_const(before))
        for (const BatchPtr& job : gone)
            job->setParent(nullptr);
    m_items = kept;
}

bool Batchlist::Reload(QString* errorText)
{
    const QString path = NativePath(ListFilePath());
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, &refusal, platform::OutsideFileLimits{kMaxListBytes});
    QList<QPair<QString, QString>> entries;
    QString why;
    if (!bytes && refusal != platform::OutsideFileRefusal::Missing)
        why = platform::failureNamingFile(path, platform::outsideFileRefusalText(refusal));
    else if (bytes && !wholeEntries(*bytes, path, entries, &why))
        entries.clear();
    if (!why.isEmpty()) {
        if (errorText)
            *errorText = why;
        return false;
    }
    adopt(entries);
    return true;
}

bool Batchlist::changeList(const std::function<bool(QList<QPair<QString, QString>>&)>& edit, QString* errorText)
{
    const QString path = NativePath(ListFilePath());
    std::optional<QList<QPair<QString, QString>>> written;
    const bool changed = platform::ChangeUserFile(
        path,
        [&](const std::optional<QByteArray>& current) {
            QList<QPair<QString, QString>> entries;
            QString why;
            if (current && !wholeEntries(*current, path, entries, &why))
                return platform::UserFileResult::refuse(why);
            if (!edit(entries))
                return platform::UserFileResult::keep();
            written = entries;
            try {
                return platform::UserFileResult::write(listBytes(entries));
            } catch (const AppError& e) {
                return platform::UserFileResult::refuse(platform::failureNamingFile(path, e.description()));
            }
        },
        errorText, kMaxListBytes);
    if (changed && written)
        adopt(*written);
    return changed;
}

bool Batchlist::Register(const QString& name, const QString& fileName, QString* errorText)
{
    return changeList(
        [&](QList<QPair<QString, QString>>& entries) {
            entries.append({name, fileName});
            return true;
        },
        errorText);
}

bool Batchlist::Unregister(const QString& key, QString* errorText)
{
    const BatchPtr job = Item(key);
    if (!job)
        return true;
    const QString fileName = job->BatchFileName();
    const QString path = job->BatchFullPath();
    bool listed = false;
    const bool changed = changeList(
        [&](QList<QPair<QString, QString>>& entries) {
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (entries.at(i).second.compare(fileName, Qt::CaseInsensitive) == 0) {
                    entries.removeAt(i);
                    listed = true;
                    return true;
                }
            }
            return false;
        },
        errorText);
    if (!changed)
        return false;
    if (!listed) {
        // Another program took it out already (and its file with it): this list follows the file.
        Reload();
    } else if (!path.isEmpty()) {
        // The file goes once no list names it.
        DeleteFileForce(path);
    }
    return true;
}

QString Batchlist::ReserveJobFile(QString* errorText) const
{
    const QString folder = NativePath(m_folder);
    QDir().mkpath(folder);
    // Made with O_EXCL: of two programs choosing at once, each gets a name of its own.
    for (int tries = 0; tries < 1000; ++tries) {
        const QString fileName = NewBatchKey() + kBatchFileExtension;
        int error = 0;
        const int fd = platform::openForWriting(QDir(folder).filePath(fileName), O_WRONLY | O_CREAT | O_EXCL, &error);
        if (fd >= 0) {
            ::close(fd);
            return fileName;
        }
        if (error != EEXIST) {
            if (errorText)
                *errorText = platform::writeFailureMessage(QDir(folder).filePath(fileName), error);
            return QString();
        }
    }
    if (errorText)
        *errorText = platform::writeFailureMessage(folder, EEXIST);
    return QString();
}

JobRegistration::JobRegistration(Batchlist& list) : m_list(list)
{
    const QString folder = NativePath(list.BatchFolder());
    QDir().mkpath(folder);
    list.RemoveDeadJobFiles();
    m_hold = platform::holdFolder(folder);
    m_fileName = list.ReserveJobFile(&m_failure);
    if (!m_fileName.isEmpty())
        m_path = QDir(folder).filePath(m_fileName);
}

JobRegistration::~JobRegistration()
{
    if (!m_registered)
        giveUp();
    platform::releaseFolder(m_hold);
}

bool JobRegistration::registerAs(const QString& name, QString* errorText)
{
    m_registered = !m_path.isEmpty() && m_list.Register(name, m_fileName, errorText);
    return m_registered;
}

void JobRegistration::giveUp()
{
    if (!m_path.isEmpty())
        DeleteFileForce(m_path);
}
