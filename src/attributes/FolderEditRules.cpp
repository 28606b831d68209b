/*
 * Applies the master editor's rules without any widgets. One FolderList container holds the edited
 * tree, m_topPath names its top folder and m_name holds the text of the name field; m_unsaved,
 * m_saveEnabled and m_deleteEnabled are what the window shows. Adds, renames, removes and drops
 * change only the container and mark it unsaved. SaveMaster writes the top folder to the file
 * m_folder + name, DeleteMaster removes that file, and both update the name list and call the
 * masters-changed callback. m_seen and m_seenName record what was read of the loaded master, so a
 * save can tell whether the file changed since.
 */
#include "attributes/FolderEditRules.h"

#include "attributes/MasterFolderFile.h"
#include "attributes/NameRules.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kRenameTitle = QStringLiteral("フォルダ名の変更のエラー");
const QString kMasterTitle = QStringLiteral("マスタ名エラー");
const QString kDiscardMaster = QStringLiteral("マスタの変更が無効になります。よろしいですか？");
const QString kNewFolder = QStringLiteral("新しいフォルダ");
const QString kRegisterFailedText = QStringLiteral("マスタの登録に失敗しました。 ");
const QString kUpdateFailedText = QStringLiteral("マスタの更新に失敗しました。 ");
const QString kDigitText = QStringLiteral("トップフォルダの先頭には英数字を指定してください。");
// A subfolder is made only while the selected path has at most this many levels: "A\B" has one
// backslash, so it is depth 2.
constexpr int kMaxDepth = 64;

void warn(const QString& text, const QString& title, int icon = MB::Exclamation)
{
    MsgBox(text, MB::OKOnly | icon, title);
}

bool ask(const QString& text, const QString& title = QString())
{
    // Defaults to No; true only when the user picks Yes.
    return MsgBox(text, MB::YesNo | MB::Question | MB::DefaultButton2, title) == MsgResult::Yes;
}

bool startsWithDigit(const QString& text)
{
    // Only the ASCII digits 0 to 9 count.
    return !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

QString forbiddenText()
{
    return QStringLiteral("フォルダ名に次の文字は使えません。") + ForbiddenCharacterLine();
}

} // namespace

FolderEditRules::FolderEditRules()
{
    newModel();
}

void FolderEditRules::newModel()
{
    m_container = std::make_unique<FolderList>();
    m_topPath.clear();
    // Counts every fresh container.
    ++m_generation;
}

FolderList* FolderEditRules::top() const
{
    // Null when there is no top path or the container no longer holds it.
    return m_topPath.isEmpty() ? nullptr : m_container->SearchFolder(m_topPath).get();
}

bool FolderEditRules::isTopFolder(const FolderList& folder) const
{
    // A copied top folder names the container as its parent.
    return !folder.Parent() || folder.Parent() == m_container.get();
}

bool FolderEditRules::IsSameOrBelow(const QString& path, const QString& ancestor)
{
    // "A\B" is below "A", but "AB" is not, because the separator must follow the ancestor.
    return path == ancestor || path.startsWith(ancestor + QLatin1Char('\\'));
}

void FolderEditRules::SetFolderList()
{
    m_list = MasterFolderFile::MasterNames(m_folder);
    m_name.clear();
}

bool FolderEditRules::LoadMaster(const QString& name)
{
    // Unsaved work is dropped only after the user agrees; a No returns false and changes nothing.
    if (m_unsaved && !ask(kDiscardMaster))
        return false;
    m_saveEnabled = true;
    m_deleteEnabled = true;
    newModel();
    m_unsaved = false;
    m_name = name;
    m_seenName = name;
    // The read is recorded in m_seen under m_seenName, for the save's later comparison.
    MasterFolderFile::Load(*m_container, m_folder + name, &m_seen);
    // A file whose top is named otherwise than the master shows nothing.
    if (m_container->SearchFolder(name))
        m_topPath = name;
    return true;
}

void FolderEditRules::setNameText(const QString& text)
{
    // m_name keeps the text as typed, while every test uses the trimmed name; delete is enabled
    // only for a listed master.
    const QString name = text.trimmed();
    m_name = text;
    const int listed = int(m_list.indexOf(name));
    m_saveEnabled = true;
    m_deleteEnabled = listed >= 0;
    // A forbidden character or a leading digit warns and stops, so the name field keeps the text
    // but the top folder keeps its old name.
    if (HasForbiddenCharacter(name)) {
        warn(forbiddenText(), kRenameTitle);
        return;
    }
    if (startsWithDigit(name)) {
        warn(kDigitText, kRenameTitle);
        return;
    }
    // Each accepted keystroke renames the top folder: typing "ab" renames it to "a" and then to
    // "ab", marking the tree unsaved.
    if (FolderList* t = top(); t && !name.isEmpty() && name != m_topPath) {
        t->setKey(name);
        m_topPath = name;
        m_unsaved = true;
    }
    // A listed name loads that master. Since the top rename above may just have marked the tree
    // unsaved, the load can first ask to discard.
    if (listed >= 0)
        LoadMaster(m_list.at(listed));
}

// Tries "新しいフォルダ", then "新しいフォルダ(1)", "(2)" and so on, returning the first one not taken; empty if
// every one is taken.
QString FolderEditRules::freeName(const std::function<bool(const QString&)>& taken) const
{
    if (!taken(kNewFolder))
        return kNewFolder;
    for (int n = 1; n <= 10000000 + 1; ++n) {
        const QString name = kNewFolder + QStringLiteral("(%1)").arg(n);
        if (!taken(name))
            return name;
    }
    return QString();
}

QString FolderEditRules::AddNewFolder(const QString& selectedPath)
{
    FolderListPtr made;
    // Without a selection, a top folder is made only while the container has no child. Its name is
    // the name field's, or else a free name among the listed masters, and it must pass
    // MasterFolderFile::IsAcceptedName.
    if (selectedPath.isEmpty()) {
        if (m_container->ChildsCount() > 0)
            return QString();
        QString name = m_name.trimmed();
        if (name.isEmpty())
            name = freeName([this](const QString& n) { return m_list.contains(n); });
        if (name.isEmpty() || !MasterFolderFile::IsAcceptedName(name))
            return QString();
        made = m_container->Add();
        made->setKey(name);
        made->setFolderType(FolderType::User);
        m_name = name;
        m_topPath = name;
    } else {
        const FolderListPtr parent = m_container->SearchFolder(selectedPath);
        // Refused when the selected folder is gone or already at the depth limit.
        if (!parent || selectedPath.count(QLatin1Char('\\')) + 1 > kMaxDepth)
            return QString();
        const QString name = freeName([&](const QString& n) { return parent->IsExists(n); });
        if (name.isEmpty())
            return QString();
        made = m_container->Add(parent.get());
        made->setKey(name);
        made->setFolderType(FolderType::User);
    }
    m_unsaved = true;
    // The full path lets the window select the new folder.
    return made->FullPath();
}

// Returns the folder's new path, or nullopt after a warning. The checks run in order: forbidden
// characters, a leading digit (top only), a name that already exists, a blank name. Example: "A\B"
// renamed to "C" gives "A\C".
std::optional<QString> FolderEditRules::RenameFolder(const QString& path, const QString& text)
{
    const FolderListPtr folder = m_container->SearchFolder(path);
    if (!folder)
        return std::nullopt;
    // Keeping the folder's own name is no rename: nothing changes and nothing is said.
    if (text == folder->key())
        return path;
    const bool isTop = isTopFolder(*folder);
    if (HasForbiddenCharacter(text)) {
        warn(forbiddenText(), kRenameTitle);
        return std::nullopt;
    }
    if (isTop && startsWithDigit(text)) {
        warn(kDigitText, kRenameTitle);
        return std::nullopt;
    }
    const QString newPath = isTop ? text : folder->Parent()->FullPath() + QLatin1Char('\\') + text;
    if (!text.isEmpty() && m_container->SearchFolder(newPath)) {
        warn(QStringLiteral("新しいフォルダの名前を変更できません。指定されたフォルダ名は既に存在します。別の名前を指定"
                            "してください。"),
             kRenameTitle, MB::Critical);
        return std::nullopt;
    }
    if (text.trimmed().isEmpty()) {
        warn(QStringLiteral("新しいフォルダの名前を変更できません。指定されたフォルダ名が空白です。"), kRenameTitle,
             MB::Critical);
        return std::nullopt;
    }
    m_unsaved = true;
    folder->setKey(text);
    if (isTop) {
        m_topPath = text;
        // The renamed top becomes the name field's text too. m_topPath already equals it, so
        // setNameText does not rename again, but a listed name makes it load that master.
        setNameText(text);
    }
    return newPath;
}

bool FolderEditRules::RemoveFolder(const QString& path)
{
    const FolderListPtr folder = m_container->SearchFolder(path);
    if (!folder)
        return false;
    if (!ask(QStringLiteral("フォルダ '") + folder->key() + QStringLiteral("' を削除してもよろしいですか？"),
             QStringLiteral("フォルダの削除確認")))
        return false;
    m_container->searchRemove(path);
    // Removing the top clears m_topPath, so top() is null and save and delete then do nothing.
    if (path == m_topPath)
        m_topPath.clear();
    m_unsaved = true;
    return true;
}

void FolderEditRules::NewMaster()
{
    if (m_unsaved && !ask(kDiscardMaster))
        return;
    newModel();
    m_unsaved = false;
    // A new master has read no file, so any later save of it starts with an empty record.
    m_seen = platform::UserFileSeen();
    m_seenName.clear();
    setNameText(QStringLiteral("新しいマスタ"));
    // A master not yet saved cannot be deleted.
    m_deleteEnabled = false;
    // Makes the top folder from the name field's text just set.
    AddNewFolder(QString());
    // The freshly made top folder does not count as unsaved work.
    m_unsaved = false;
}

void FolderEditRules::SaveMaster()
{
    FolderList* t = top();
    if (!t)
        return;
    const QString name = m_name.trimmed();
    // The name field must match the top folder's name, both trimmed, because the file name is
    // taken from the field.
    if (name != m_topPath.trimmed()) {
        warn(QStringLiteral("登録するマスタ名は、階層のトップと同じ名前にしてください。"), kMasterTitle);
        return;
    }
    const QString path = m_folder + name;
    // What this editor read of the master it saves: nothing for one it did not load (a new master, or one renamed).
    platform::UserFileSeen seen = name == m_seenName ? m_seen : platform::UserFileSeen();
    // An existing file is an update (never of a system master); a new file must have a usable
    // name.
    const bool exists = QFileInfo(path).isFile();
    if (exists) {
        if (t->FolderType() == FolderType::Master) {
            warn(QStringLiteral("指定されたマスタはシステムの規定値ため変更できません。別の名前で登録してください。"),
                 kMasterTitle);
            return;
        }
        // The master as this editor read it is updated after the question; one another program added or changed
        // since is asked about by the write, naming it.
        if (seen.standsAt(path, MasterFolderFile::kMaxFileBytes)
            && !ask(QStringLiteral("マスタを更新します。よろしいですか？")))
            return;
    } else if (name.endsWith(QLatin1Char('.')) || HasForbiddenCharacter(name) || name.isEmpty()) {
        // A master's name is a file inside the masters folder.
        warn(QStringLiteral("登録マスタ名の最後に'.'は指定できません。"), kMasterTitle);
        return;
    }
    // A master file that cannot be written is not registered; any other failure of the save is a failed update.
    if (!QDir().mkpath(m_folder)) {
        warn(kUpdateFailedText + QStringLiteral("フォルダを作成できません: ") + QDir::toNativeSeparators(m_folder),
             QString());
        return;
    }
    QString error;
    bool replaced = false;
    // Asked during the write when the file differs from what was read: standsNow true means
    // another program wrote it, false means it was deleted.
    const auto overwrite = [&name](bool standsNow) {
        return ask(standsNow ? QStringLiteral("マスタ「") + name
                                   + QStringLiteral("」は、この画面で読み込んだ後にほかで登録または変更されています。"
                                                    "上書きしますか？")
                             : QStringLiteral("マスタ「") + name
                                   + QStringLiteral("」は、この画面で読み込んだ後にほかで削除されています。"
                                                    "登録し直しますか？"));
    };
    switch (MasterFolderFile::Save(*t, path, seen, overwrite, &error, &replaced)) {
    case platform::AsReadWrite::Declined: return; // the other program's master stands; the tree stays unsaved
    case platform::AsReadWrite::Failed: warn(kRegisterFailedText + error, QString()); return;
    case platform::AsReadWrite::Written: break;
    }
    // The record passed to the save becomes the editor's, under the saved name, for the next save.
    m_seen = seen;
    m_seenName = name;
    // A file that was not replaced is a new master: it joins the list, gets its row through
    // UpMasterRow and may now be deleted.
    if (!replaced) {
        if (!m_list.contains(name))
            m_list << name;
        UpMasterRow(m_folder, name, true);
        MsgBox(QStringLiteral("マスタを追加しました。"), MB::OKOnly, QStringLiteral("確認"));
        m_deleteEnabled = true;
    } else {
        MsgBox(QStringLiteral("マスタを更新しました。"), MB::OKOnly, QStringLiteral("確認"));
    }
    m_unsaved = false;
    // Marks that masters changed while this editor was open; read through IsChange.
    m_isChange = true;
    if (m_mastersChanged)
        m_mastersChanged();
}

void FolderEditRules::DeleteMaster()
{
    FolderList* t = top();
    if (!t)
        return;
    // The order is: no system master, the file must exist, the user must agree, and the name must
    // be listed.
    if (t->FolderType() == FolderType::Master) {
        warn(QStringLiteral("指定されたマスタはシステムの規定値ため削除できません。"), kMasterTitle);
        return;
    }
    const QString path = m_folder + m_topPath;
    if (!QFileInfo(path).isFile()) {
        warn(QStringLiteral("指定されたフォルダ名は存在しません。別の名前を指定してください。"), kMasterTitle);
        return;
    }
    if (!ask(QStringLiteral("マスタを削除します。よろしいですか？")))
        return;
    const QString name = m_name.trimmed();
    if (!m_list.contains(name))
        return;
    // Removed holding its lock, as every change of a master is made.
    platform::UserFileLock lock(m_folder + name);
    QString why;
    QFile file(m_folder + name);
    // A lock that is refused gives its own reason; otherwise the file's error is shown.
    if (!lock.take(&why) || !file.remove()) {
        warn(QStringLiteral("マスタの削除に失敗しました。 ") + (why.isEmpty() ? file.errorString() : why), QString());
        return;
    }
    UpMasterRow(m_folder, name, false);
    m_list.removeAll(name);
    m_seen = platform::UserFileSeen();
    m_seenName.clear();
    // After the delete the editor is empty, with save and delete disabled until a master is loaded
    // or made.
    newModel();
    m_name.clear();
    m_unsaved = false;
    m_isChange = true;
    m_saveEnabled = false;
    m_deleteEnabled = false;
    MsgBox(QStringLiteral("マスタを削除しました。"), MB::OKOnly, QStringLiteral("確認"));
    if (m_mastersChanged)
        m_mastersChanged();
}

bool FolderEditRules::mayClose(bool byCloseButton)
{
    if (!m_unsaved)
        return true;
    // The close button's wording speaks of the master, any other close's of the folders.
    return ask(byCloseButton ? kDiscardMaster : QStringLiteral("フォルダの変更が無効になります。よろしいですか？"));
}

// ---------------------------------------------------------------------------------------------------------------
// Drops

bool FolderEditRules::acceptsBrowserFolder(const QString& targetPath) const
{
    // An empty target (the tree's blank area) takes a folder only while the tree is empty;
    // otherwise the target must be a folder the container holds.
    return targetPath.isEmpty() ? m_container->ChildsCount() == 0 : bool(m_container->SearchFolder(targetPath));
}

QString FolderEditRules::dropBrowserFolder(const FolderList& source, const QString& targetPath)
{
    if (!acceptsBrowserFolder(targetPath))
        return QString();
    // The container itself is the parent of a dropped top folder.
    FolderList* target = targetPath.isEmpty() ? m_container.get() : m_container->SearchFolder(targetPath).get();
    if (target->IsExists(source.key())) {
        warn(QStringLiteral("同名のフォルダが存在します。"), QString());
        return QString();
    }
    // The copy is the editor's: no store, so no row is written.
    const FolderListPtr copy =
        target == m_container.get() ? m_container->CopyTree(source) : m_container->CopyChildTree(target, source);
    if (!copy)
        return QString();
    // The first top folder dropped into an empty tree becomes its top.
    if (m_topPath.isEmpty() && isTopFolder(*copy))
        m_topPath = copy->key();
    m_unsaved = true;
    return copy->FullPath();
}

bool FolderEditRules::mayDrag(const QString& path) const
{
    const FolderListPtr folder = m_container->SearchFolder(path);
    // The top folder, and a folder whose path equals the master's name, stay put.
    return folder && !isTopFolder(*folder) && path != m_name.trimmed();
}

bool FolderEditRules::acceptsEditorFolder(const QString& draggedPath, const QString& targetPath) const
{
    if (targetPath.isEmpty() || !mayDrag(draggedPath) || !m_container->SearchFolder(targetPath))
        return false;
    // Never into itself or below it.
    return !IsSameOrBelow(targetPath, draggedPath);
}

QString FolderEditRules::dropEditorFolder(const QString& draggedPath, const QString& targetPath, bool copy)
{
    if (!acceptsEditorFolder(draggedPath, targetPath))
        return QString();
    const FolderListPtr dragged = m_container->SearchFolder(draggedPath);
    const FolderListPtr target = m_container->SearchFolder(targetPath);
    // A target that already has a folder of that name refuses the drop without a word.
    if (target->IsExists(dragged->key()))
        return QString();
    // Copied before the original is removed. The target is never in the dragged subtree, so the
    // copy survives the removal that makes a move.
    const FolderListPtr made = m_container->CopyChildTree(target.get(), *dragged);
    if (!made)
        return QString();
    if (!copy)
        m_container->searchRemove(draggedPath);
    m_unsaved = true;
    return made->FullPath();
}
