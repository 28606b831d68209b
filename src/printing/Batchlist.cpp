#include "printing/Batchlist.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>
#include <QRegularExpression>
#include <QSet>

#include <optional>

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
        XmlDocument document = XmlDocument::create();
        XmlNode root = document.setDocumentElement(document.createElement(kRoot));
        for (const BatchPtr& job : m_items) {
            XmlNode element = root.appendElement(kElement);
            element.setAttribute(kNameAttribute, job->BatchName());
            element.setAttribute(kFileAttribute, job->BatchFileName());
        }
        XmlWriteOptions options;
        options.encoding = QStringLiteral("Shift_JIS");
        options.declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");
        if (document.save(path, options, &why))
            return true;
    } catch (const AppError& e) {
        why = e.description();
    }
    if (errorText)
        *errorText = platform::failureNamingFile(path, why);
    return false;
}
