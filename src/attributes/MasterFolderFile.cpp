#include "attributes/MasterFolderFile.h"

#include "attributes/NameRules.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "platform/FileCipher.h"
#include "platform/LockFile.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStack>

#include <functional>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>");

QString nameAttribute(const QString& name)
{
    return QStringLiteral("Name=\"") + EscapeXmlTextCp932(name) + QLatin1Char('"');
}

void writeFolder(QString& out, const FolderList& folder, int depth)
{
    const QString tabs(depth, QLatin1Char('\t'));
    if (folder.ChildsCount() == 0) {
        out += tabs + QStringLiteral("<f ") + nameAttribute(folder.key()) + QStringLiteral("/>") + kCrLf;
        return;
    }
    out += tabs + QStringLiteral("<f ") + nameAttribute(folder.key()) + QLatin1Char('>') + kCrLf;
    for (const FolderListPtr& child : folder)
        writeFolder(out, *child, depth + 1);
    out += tabs + QStringLiteral("</f>") + kCrLf;
}

const QString kNameAttribute = QStringLiteral("Name");

// The folders of a master as its elements come, from a tree or from a stream: every element below the first one is a
// folder named by its Name below the folder of its parent element. A name that may not be a folder, or that a
// sibling before it (or a folder the parent held before) has, leaves the element out with everything below it.
class FolderBuilder : public XmlStreamHandler {
public:
    // The folder of the first element, when it is not `top`: made by `makeTop` from that element's name and its Name
    // (nullptr: nothing below it is taken).
    using TopMaker = std::function<FolderList*(const QString& elementName, const QString& name)>;

    // `limit`: the most folders made below the top; the next stops the read (refusal()). -1: no limit.
    FolderBuilder(FolderList& container, FolderList* top, const QString& folderType, TopMaker makeTop = {},
                  int limit = -1)
        : m_container(container), m_top(top), m_folderType(folderType), m_makeTop(std::move(makeTop)), m_limit(limit)
    {
    }

    bool startElement(const QString& elementName, const XmlStreamAttributes& attributes) override
    {
        if (m_open.isEmpty()) {
            if (m_makeTop)
                m_top = m_makeTop(elementName, attributes.value(kNameAttribute));
            m_open.push(m_top);
            return true;
        }
        FolderList* parent = m_open.top();
        FolderList* made = nullptr;
        if (parent) {
            // The parent's own index of its children's names tells a repeated sibling.
            const QString name = attributes.value(kNameAttribute);
            if (MasterFolderFile::IsAcceptedName(name) && !parent->IsExists(name)) {
                if (m_limit >= 0 && m_made++ >= m_limit) {
                    m_refusal = MasterFolderFile::TooManyFoldersText();
                    return false;
                }
                const FolderListPtr folder = m_container.Add(parent);
                folder->setKey(shared(name));
                folder->setFolderType(m_folderType);
                made = folder.get();
            }
        }
        m_open.push(made);
        return true;
    }
    bool endElement() override
    {
        m_open.pop();
        return true;
    }
    bool text(QStringView) override { return true; }

    FolderList* top() const { return m_top; }
    // Why the read was stopped ("" when it was not).
    const QString& refusal() const { return m_refusal; }

private:
    // The name as a folder takes it: one text for the names met again and again (a master repeats its kinds under
    // each of its works types), from a table of the names met lately.
    QString shared(const QString& name)
    {
        constexpr qsizetype kNamesKept = 4096;
        if (const auto it = m_names.constFind(name); it != m_names.cend())
            return *it;
        if (m_names.size() >= kNamesKept)
            m_names.clear();
        m_names.insert(name);
        return name;
    }

    FolderList& m_container;
    FolderList* m_top;
    QString m_folderType;
    TopMaker m_makeTop;
    QStack<FolderList*> m_open; // the folder of each open element; nullptr for one left out
    QSet<QString> m_names;
    int m_limit;
    int m_made = 0;
    QString m_refusal;
};

// The reason a streamed read of a master failed: the stream's, or the builder's refusal that stopped it.
XmlParseError readFailure(const XmlStream& stream, const FolderBuilder& builder)
{
    XmlParseError error = stream.error();
    if (stream.stopped())
        error.reason = builder.refusal();
    return error;
}

// A master's top folder in `container`, typed `type` (the root's name, or its local name), named by the root's Name;
// nullptr when the name may not be a folder or the container has it already.
FolderList* makeTop(FolderList& container, const QString& type, const QString& name)
{
    if (!MasterFolderFile::IsAcceptedName(name) || container.IsExists(name))
        return nullptr;
    const FolderListPtr top = container.Add();
    top->setKey(name);
    top->setFolderType(type);
    return top.get();
}

// Reads the master XML `bytes` into a top folder of `container` made from its root (`top`; nullptr when the root's
// name may not be a folder). False, with the top made taken away again, when the bytes are not XML that reads.
bool readTop(FolderList& container, QByteArray& bytes, const QString& path, bool localType, FolderListPtr& top,
             XmlParseError* error)
{
    FolderBuilder builder(
        container, nullptr, FolderType::Master,
        [&](const QString& elementName, const QString& name) {
            return makeTop(container, localType ? elementName.section(QLatin1Char(':'), -1) : elementName, name);
        },
        MasterFolderFile::kLargestMasterFolders);
    XmlStream stream(bytes, builder, path);
    const bool read = stream.readAll();
    bytes.fill('\0'); // a deciphered master leaves no plain copy behind
    FolderList* made = builder.top();
    top = made ? std::const_pointer_cast<FolderList>(made->shared_from_this()) : nullptr;
    if (!read) {
        if (error)
            *error = readFailure(stream, builder);
        if (top)
            container.searchRemove(top->key());
        top.reset();
    }
    return read;
}

} // namespace

namespace MasterFolderFile {

QString TooManyFoldersText()
{
    return QStringLiteral("フォルダが %L1 を超えています。一つのマスタから読めるフォルダは %L1 までです")
        .arg(kLargestMasterFolders);
}

bool IsAcceptedName(const QString& name)
{
    return !name.trimmed().isEmpty() && !HasForbiddenCharacter(name);
}

void AddFolders(FolderList& container, const XmlNode& element, FolderList* parent, const QString& folderType)
{
    FolderBuilder builder(container, parent, folderType);
    element.stream(builder);
}

bool ReadFolders(FolderList& container, QByteArray& bytes, const QString& path, FolderList* parent,
                 const QString& folderType, XmlParseError* error)
{
    FolderBuilder builder(container, parent, folderType, {}, kLargestMasterFolders);
    XmlStream stream(bytes, builder, path);
    const bool read = stream.readAll();
    bytes.fill('\0'); // a deciphered master leaves no plain copy behind
    if (!read) {
        if (error)
            *error = readFailure(stream, builder);
        parent->RemoveAll(); // what the master's first part made goes again
    }
    return read;
}

QString Text(const FolderList& top)
{
    QString out =
        kDeclaration + kCrLf + QStringLiteral("<MasterUser ") + nameAttribute(top.key()) + QLatin1Char('>') + kCrLf;
    for (const FolderListPtr& child : top)
        writeFolder(out, *child, 1);
    out += QStringLiteral("</MasterUser>") + kCrLf;
    return out;
}

platform::AsReadWrite Save(const FolderList& top, const QString& path, platform::UserFileSeen& seen,
                           const platform::OverwriteQuestion& overwrite, QString* error, bool* replaced)
{
    QByteArray plain = platform::toCp932(Text(top));
    const auto sealed = platform::FileCipher::encipher(plain, MasterFilePassword());
    plain.fill('\0');
    if (!sealed) {
        if (error)
            *error = QStringLiteral("マスタファイルを暗号化できません。");
        return platform::AsReadWrite::Failed;
    }
    // Written holding the master's lock, as the folder stands then: another program of the user may have added,
    // changed or removed this master since the editor read it (what a killed write of it left beside it goes first).
    return platform::ReplaceUserFileAsRead(path, *sealed, seen, overwrite, error, replaced, kMaxFileBytes);
}

FolderListPtr Load(FolderList& container, const QString& path, platform::UserFileSeen* seen)
{
    XmlParseError error;
    std::optional<QByteArray> bytes =
        seen ? ReadXmlBytes(path, *seen, &error, kMaxFileBytes) : ReadXmlBytes(path, &error, kMaxFileBytes);
    FolderListPtr top;
    if (!bytes || !readTop(container, *bytes, path, false, top, &error))
        ShowParseError(error, path);
    return top;
}

FolderListPtr LoadPlain(FolderList& container, const QString& path)
{
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, &refusal, platform::OutsideFileLimits{kMaxFileBytes});
    FolderListPtr top;
    if (bytes)
        readTop(container, *bytes, path, true, top, nullptr);
    return top;
}

QStringList MasterNames(const QString& folder)
{
    const QString list = QDir(folder).filePath(kMasterRowFile);
    QStringList names;
    if (QFileInfo(list).isFile()) {
        for (const QString& line : platform::readLinesCp932(list)) {
            const QString name = GetField(line, QStringLiteral(";"), 1);
            if (!name.isEmpty())
                names << name;
        }
        return names;
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        // The lock a change of a master takes beside it is no master.
        if (name != kMasterRowFile && !platform::isLockFile(QDir(folder).filePath(name)))
            names << name;
    }
    return names;
}

bool IsCsvFolderHeader(const QString& line)
{
    return line.trimmed() == kCsvHeader;
}

bool IsCsvFolderFile(const QString& csvPath)
{
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(csvPath, nullptr, platform::OutsideFileLimits{kMaxFileBytes});
    if (!bytes)
        return false;
    platform::Cp932Lines lines(*bytes);
    QString first;
    return lines.next(first) && IsCsvFolderHeader(first);
}

bool Henkan(const QString& csvPath, const QString& xmlPath, QString* error)
{
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(csvPath, &refusal, platform::OutsideFileLimits{kMaxFileBytes});
    if (!bytes) {
        if (error)
            *error = QStringLiteral("ファイルを読み込めません。(") + platform::outsideFileRefusalText(refusal)
                + QLatin1Char(')');
        return false;
    }
    // The lines are read one at a time and the text is written as it is made, a few lines at a time: whole lines
    // only, so that no character is cut in two between writes.
    constexpr qsizetype kTextWritten = 64 * 1024;
    bool tooMany = false;
    const auto write = [&](QIODevice& file) {
        QString out = kDeclaration + kCrLf + QStringLiteral("<Master ")
            + nameAttribute(QStringLiteral("CSVインポートデータ")) + QLatin1Char('>') + kCrLf;
        const auto flush = [&] {
            const QByteArray encoded = platform::toCp932(out);
            out.clear();
            return file.write(encoded) == encoded.size();
        };
        QStack<int> open;
        const auto close = [&](int downTo) {
            while (!open.isEmpty() && open.top() >= downTo) {
                const int level = open.pop();
                out += QString(level, QLatin1Char('\t')) + QStringLiteral("</f>") + kCrLf;
            }
        };
        platform::Cp932Lines lines(*bytes);
        int folders = 0;
        QString line;
        lines.next(line); // the header
        while (lines.next(line)) {
            const QStringList columns = line.split(QLatin1Char(','));
            int level = 6;
            for (int c = 0; c < 5; ++c) {
                if (c < columns.size() && !columns.at(c).trimmed().isEmpty()) {
                    level = c + 1;
                    break;
                }
            }
            const QString name = level - 1 < columns.size() ? columns.at(level - 1).trimmed() : QString();
            if (!IsAcceptedName(name))
                continue;
            if (++folders > kLargestMasterFolders) {
                tooMany = true;
                errno = 0;
                return false;
            }
            close(level);
            out += QString(level, QLatin1Char('\t')) + QStringLiteral("<f ") + nameAttribute(name) + QLatin1Char('>')
                + kCrLf;
            open.push(level);
            if (out.size() >= kTextWritten && !flush())
                return false;
        }
        close(0);
        out += QStringLiteral("</Master>") + kCrLf;
        return flush();
    };
    QString why;
    platform::SweepDeadTemporaries(QFileInfo(xmlPath).absolutePath(), QFileInfo(xmlPath).fileName());
    if (platform::writeFileAtomic(xmlPath, write, &why))
        return true;
    if (error)
        *error = tooMany ? TooManyFoldersText() : why;
    return false;
}

} // namespace MasterFolderFile
