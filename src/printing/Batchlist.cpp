#include "printing/Batchlist.h"

#include "common/FileFunctions.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kRoot = QStringLiteral("BatchList");
const QString kElement = QStringLiteral("Batch");
const QString kNameAttribute = QStringLiteral("BatchName");
const QString kFileAttribute = QStringLiteral("BatchFileName");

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
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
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
    const XmlDocument document = XmlDocument::load(path, &error, kMaxListBytes);
    if (document.isNull()) {
        // No list file is an empty list; one that is refused or does not parse is said (its jobs are not listed).
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            ShowParseError(error, path);
        return false;
    }
    const XmlNode root = document.documentElement();
    if (root.isNull())
        return false;
    // A loaded job's key only tells it from the others (its file keeps its stored name): the first "B" + n that no
    // job has. Keys are only added while the list loads, so the first free n never goes down: the search goes on
    // from the last key given, in the set of the keys taken.
    QSet<QString> keys;
    keys.reserve(m_items.size());
    for (const BatchPtr& job : std::as_const(m_items))
        keys.insert(job->key());
    qint64 n = 0;
    for (XmlNode node = root.firstChild(); node; node = node.nextSibling()) {
        // An entry without its two attributes ends the load; the jobs read before it stay.
        if (!node.isElement() || !node.hasAttribute(kNameAttribute) || !node.hasAttribute(kFileAttribute))
            return false;
        while (keys.contains(keyOf(n)))
            ++n;
        const QString key = keyOf(n);
        keys.insert(key);
        const BatchPtr job = append(key);
        job->setBatchName(node.attribute(kNameAttribute));
        job->setBatchFileName(node.attribute(kFileAttribute));
    }
    return true;
}

bool Batchlist::Save() const
{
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
        return document.save(NativePath(ListFilePath()), options);
    } catch (const AppError&) {
        return false;
    }
}
