#include "mainwindow/MasterFiles.h"

#include "attributes/MasterFolderFile.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "delivery/PhotoXmlTextWriters.h"
#include "mainwindow/FolderTreeRules.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kNoMaster = QStringLiteral("(マスタなし)");
const QString kCrLf = QStringLiteral("\r\n");

QString failedText(const QString& reason)
{
    return QStringLiteral("マスタの登録に失敗しました。 ") + reason;
}

// WriteMasterFolderElement: the lines of one folder and of its children at `indent`.
void writeFolderElement(QString& out, const QString& indent, const XmlNode& element, const QString& parentPath,
                        QSet<QString>& written)
{
    const QString name = element.attribute(QStringLiteral("Name"));
    const QString path = parentPath + QLatin1Char('\\') + name;
    if (written.contains(path))
        return;
    written.insert(path);
    const QString start = indent + QStringLiteral("<f Name=\"") + EscapeDeliveryText(name) + QLatin1Char('"');
    if (!element.hasChildNodes()) {
        out += start + QStringLiteral("/>") + kCrLf;
        return;
    }
    out += start + QLatin1Char('>') + kCrLf;
    for (const XmlNode& child : element.childElements())
        writeFolderElement(out, indent + QLatin1Char('\t'), child, path, written);
    out += indent + QStringLiteral("</f>") + kCrLf;
}

QString masterNameOf(const XmlNode& makeEle)
{
    return makeEle.firstChildElement(QStringLiteral("基本情報")).attribute(QStringLiteral("Name"));
}

} // namespace

QString MasterFileText(const XmlNode& makeEle)
{
    const QString name = masterNameOf(makeEle);
    QString out = kXmlDeclShiftJisUpper + kCrLf;
    out += QStringLiteral("<MasterUser Name=\"") + EscapeDeliveryText(name) + QStringLiteral("\">") + kCrLf;
    QSet<QString> written;
    for (const XmlNode& child : makeEle.firstChildElement(QStringLiteral("body")).childElements())
        writeFolderElement(out, QStringLiteral("\t"), child, name, written);
    out += QStringLiteral("</MasterUser>") + kCrLf;
    return out;
}

QString MasterFileName(const QString& masterName)
{
    const QString name = ToSafeFileName(masterName);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    return name;
}

bool MakeMaster(const XmlNode& makeEle, const QString& masterFolder)
{
    const QString fileName = MasterFileName(masterNameOf(makeEle));
    if (fileName.isEmpty()) {
        MsgBox(failedText(QStringLiteral("マスタ名をファイル名にできません。")), MB::OKOnly | MB::Exclamation);
        return false;
    }
    const QString folder = NativePath(masterFolder);
    const QString path = QDir(folder).filePath(fileName);
    QString error;
    // Written holding the master's lock, as every per-user file is (what a killed write of it left beside it goes
    // first); a master of that name standing there (the user's, or one another program wrote meanwhile) is written
    // over only after the question naming it.
    platform::UserFileSeen none;
    const auto overwrite = [&fileName](bool standsNow) {
        return !standsNow
            || MsgBox(QStringLiteral("マスタ「") + fileName + QStringLiteral("」は既にあります。上書きしますか？"),
                      MB::YesNo | MB::Question | MB::DefaultButton2)
            == MsgResult::Yes;
    };
    const platform::AsReadWrite written =
        QDir().mkpath(folder)
        ? platform::ReplaceUserFileAsRead(path, platform::toCp932(MasterFileText(makeEle)), none, overwrite, &error)
        : platform::AsReadWrite::Failed;
    if (written == platform::AsReadWrite::Declined)
        return false;
    if (written == platform::AsReadWrite::Failed) {
        MsgBox(failedText(error.isEmpty() ? QStringLiteral("パス名が無効です。") : error), MB::OKOnly | MB::Exclamation);
        return false;
    }
    UpMasterRow(masterFolder, fileName.trimmed(), true);
    return true;
}

FolderListPtr AddMasterFolder(FolderList& root, const QString& name, const QString& folderType, FolderList* parent)
{
    FolderListPtr folder = root.newFolder(name, folderType.isEmpty() ? FolderType::User : folderType);
    folder->setRoot(&root);
    return root.Add(parent, folder);
}

void LoadMasterFolderList(FolderList& root, const QString& key, const QString& masterFolder)
{
    if (key == kNoMaster || !MasterFolderFile::IsAcceptedName(key))
        return;
    const FolderListPtr top = AddMasterFolder(root, key);
    if (key != MasterFileName(key))
        return; // no file of the master folder has that name
    // A master that is not there leaves the folder empty; one that is refused or does not load is said. The file is
    // read as a stream: only its folders are kept.
    const QString path = QDir(NativePath(masterFolder)).filePath(key);
    XmlParseError error;
    std::optional<QByteArray> bytes = ReadXmlBytes(path, &error, MasterFolderFile::kMaxFileBytes);
    if (!bytes || !MasterFolderFile::ReadFolders(root, *bytes, path, top.get(), FolderType::User, &error)) {
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            ShowParseError(error, path);
    }
}
