#include "attributes/MasterFolderFile.h"

#include "attributes/NameRules.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "platform/FileCipher.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStack>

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

FolderListPtr addTop(FolderList& container, const XmlNode& root, const QString& type)
{
    const QString name = root.attribute(QStringLiteral("Name"));
    if (!MasterFolderFile::IsAcceptedName(name) || container.IsExists(name))
        return nullptr;
    const FolderListPtr top = container.Add();
    top->setKey(name);
    top->setFolderType(type);
    MasterFolderFile::AddFolders(container, root, top.get(), FolderType::Master);
    return top;
}

} // namespace

namespace MasterFolderFile {

bool IsAcceptedName(const QString& name)
{
    return !name.trimmed().isEmpty() && !HasForbiddenCharacter(name);
}

void AddFolders(FolderList& container, const XmlNode& element, FolderList* parent, const QString& folderType)
{
    // The names taken below `parent`, looked up in a set: a file of many thousand siblings reads in one pass.
    QSet<QString> taken;
    for (const FolderListPtr& child : *parent)
        taken.insert(child->key());
    for (const XmlNode& child : element.childElements()) {
        const QString name = child.attribute(QStringLiteral("Name"));
        // A name that cannot be a folder is left out with everything below it; so is a repeated sibling.
        if (!IsAcceptedName(name) || taken.contains(name))
            continue;
        taken.insert(name);
        const FolderListPtr folder = container.Add(parent);
        folder->setKey(name);
        folder->setFolderType(folderType);
        AddFolders(container, child, folder.get(), folderType);
    }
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

bool Save(const FolderList& top, const QString& path, QString* error)
{
    QByteArray plain = platform::toCp932(Text(top));
    const auto sealed = platform::FileCipher::encipher(plain, MasterFilePassword());
    plain.fill('\0');
    if (!sealed) {
        if (error)
            *error = QStringLiteral("マスタファイルを暗号化できません。");
        return false;
    }
    return platform::writeFileAtomic(path, *sealed, error);
}

FolderListPtr Load(FolderList& container, const QString& path)
{
    const XmlNode root = LoadXML(path, kMaxFileBytes);
    return root ? addTop(container, root, root.name()) : nullptr;
}

FolderListPtr LoadPlain(FolderList& container, const QString& path)
{
    const XmlDocument doc = XmlDocument::load(path, nullptr, kMaxFileBytes);
    const XmlNode root = doc ? doc.documentElement() : XmlNode();
    return root ? addTop(container, root, root.name().section(QLatin1Char(':'), -1)) : nullptr;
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
        if (name != kMasterRowFile)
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
    bool ok = false;
    const QStringList lines = platform::readLinesCp932(csvPath, &ok, nullptr, kMaxFileBytes);
    return ok && !lines.isEmpty() && IsCsvFolderHeader(lines.first());
}

bool Henkan(const QString& csvPath, const QString& xmlPath, QString* error)
{
    bool ok = false;
    QString refusal;
    const QStringList lines = platform::readLinesCp932(csvPath, &ok, &refusal, kMaxFileBytes);
    if (!ok) {
        if (error)
            *error = QStringLiteral("ファイルを読み込めません。(") + refusal + QLatin1Char(')');
        return false;
    }
    QString out = kDeclaration + kCrLf + QStringLiteral("<Master ")
        + nameAttribute(QStringLiteral("CSVインポートデータ")) + QLatin1Char('>') + kCrLf;
    QStack<int> open;
    const auto close = [&](int downTo) {
        while (!open.isEmpty() && open.top() >= downTo) {
            const int level = open.pop();
            out += QString(level, QLatin1Char('\t')) + QStringLiteral("</f>") + kCrLf;
        }
    };
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList columns = lines.at(n).split(QLatin1Char(','));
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
        close(level);
        out +=
            QString(level, QLatin1Char('\t')) + QStringLiteral("<f ") + nameAttribute(name) + QLatin1Char('>') + kCrLf;
        open.push(level);
    }
    close(0);
    out += QStringLiteral("</Master>") + kCrLf;
    return platform::writeFileAtomic(xmlPath, platform::toCp932(out), error);
}

} // namespace MasterFolderFile
