#include "mainwindow/TreeImports.h"

#include "album/PhotoList.h"
#include "attributes/MasterFolderFile.h"
#include "common/AppState.h"
#include "common/DiagnosticLog.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/OrvaneIni.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "mainwindow/FolderTreeDrop.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeRules.h"
#include "mainwindow/MasterFiles.h"
#include "photolist/PhotoArrivals.h"
#include "photolist/PhotoListManager.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardItem>

#include <algorithm>
#include <optional>

namespace {

// The longest path the imports take, in bytes of the system's code page.
constexpr int kMaxPathBytes = 255;
const QString kImportConfirm = QStringLiteral("確認");
const QString kFileImportLog = QStringLiteral(",[Command_EditPhotoInportFile]");

bool isUser(const FolderList* folder)
{
    return folder && folder->FolderType() == FolderType::User;
}

QString numericName(const QString& name)
{
    return FolderNameIsNumeric(name) ? QLatin1Char('@') + name : name;
}

QString joined(const QString& parentPath, const QString& name)
{
    return parentPath.isEmpty() ? name : parentPath + QLatin1Char('\\') + name;
}

// The photo list's folder-change events stay off while an import runs; the folders that got photos are announced
// once at the end, whatever way the import ends.
class ImportRun {
public:
    explicit ImportRun(const TreeImportContext& c) : m_c(c)
    {
        if (m_c.photos)
            m_events.emplace(*m_c.photos);
    }
    // The prepared images go first; the events come back and the folders are announced after (m_events).
    ~ImportRun()
    {
        if (m_c.intake)
            m_c.intake->DiscardPrepared();
    }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Starts the image work of the files ahead on the intake's threads (the album kind's type test first, so that
    // a file the album does not take is refused with its message in its turn).
    void prepare(const QStringList& paths) const
    {
        if (!m_c.intake)
            return;
        QStringList taken;
        for (const QString& p : paths) {
            if (PhotoListManager::IsSupportedFile(p, m_c.generalAlbum))
                taken << p;
        }
        if (!taken.isEmpty())
            m_c.intake->PrepareFiles(taken);
    }

    // One file into the folder of `node`: its type test, the intake, the title defaults, the folder-level fill and
    // its row at the end of the folder.
    FileTake ImportFileToCurrentFolder(const QString& path, QStandardItem* node, TreeImportOutcome& outcome)
    {
        FolderList* folder = m_c.model->folderOf(node);
        if (!folder)
            return FileTake::Skipped;
        const QString key = FolderTreeModel::key(node);
        const FileTake result = TakeFileIntoFolder(m_c, m_c.generalAlbum, path, *folder, key);
        if (result == FileTake::Taken) {
            ++outcome.imported;
            if (m_events)
                m_events->announce(key);
        }
        if (result != FileTake::Taken)
            outcome.notTaken << path;
        if (result == FileTake::Failed)
            outcome.failed = true;
        return result;
    }

    // The node of an existing folder path; nullptr when there is none.
    QStandardItem* existing(const QString& path) const
    {
        if (!m_c.root->SearchFolder(path))
            return nullptr;
        return m_c.model->FindFolderNode(path);
    }

    // A new user folder `name` below the folder of `parent` (the top level for nullptr) with its node; nullptr when
    // its row could not be written (the store has said why).
    QStandardItem* AddImportSubFolder(QStandardItem* parent, const QString& name)
    {
        FolderList* parentFolder = parent ? m_c.model->folderOf(parent) : nullptr;
        if (parent && !parentFolder)
            return nullptr;
        const FolderListPtr folder = AddFolder(*m_c.root, name, FolderType::User, parentFolder);
        if (!folder)
            return nullptr;
        if (parent)
            m_c.model->expandNode(parent);
        QStandardItem* node = m_c.model->node(folder->FullPath());
        return node ? node : m_c.model->appendFolderNode(parent, *folder);
    }

    // The folder of `names` below `top` made to exist level by level, each level's parent found by its full path.
    // A level below a folder that is not a user folder is not made: the deepest folder reached is answered (as the
    // selection stays there). nullptr when a folder could not be made.
    QStandardItem* ensure(QStandardItem* top, const QStringList& names, TreeImportOutcome& outcome)
    {
        QStandardItem* node = top;
        for (const QString& name : names) {
            const QString path = joined(FolderTreeModel::key(node), name);
            if (QStandardItem* there = existing(path)) {
                node = there;
                continue;
            }
            if (!isUser(m_c.model->folderOf(node)))
                break;
            QStandardItem* made = AddImportSubFolder(node, name);
            if (!made) {
                outcome.failed = true;
                return nullptr;
            }
            node = made;
            outcome.last = made;
        }
        return node;
    }

    void makeCurrent(QStandardItem* node) const
    {
        if (node && m_c.makeCurrent)
            m_c.makeCurrent(node);
    }

private:
    const TreeImportContext& m_c;
    std::optional<FolderEventsHeld> m_events;
};

bool ready(const TreeImportContext& c)
{
    return c.root && c.photos && c.model && c.intake;
}

} // namespace

bool TakesImportedPhotos(const FolderList* folder)
{
    return folder && (folder->FolderType() == FolderType::User || folder->FolderType() == FolderType::Temp);
}

QString FolderImportRefusedText()
{
    return QStringLiteral("選択されているフォルダには写真を取り込めません。") + QStringLiteral("\r\n")
        + QStringLiteral("未整理箱か、作成したフォルダを選択してください。");
}

QString SameRootFolderText()
{
    return QStringLiteral("ﾙｰﾄ上に同じﾌｫﾙﾀﾞ名があるので、追加できません。");
}

QString ImportCompletedText()
{
    return QStringLiteral("取り込みを完了しました。");
}

namespace {

// `files` after the line `why`: the first 20, the rest counted.
QString namedFiles(const QString& why, const QStringList& files)
{
    QString text = QStringLiteral("\r\n\r\n") + why;
    constexpr int kNamed = 20; // the rest counted
    for (qsizetype i = 0; i < files.size() && i < kNamed; ++i)
        text += QStringLiteral("\r\n･") + QDir::toNativeSeparators(files.at(i));
    if (files.size() > kNamed)
        text += QStringLiteral("\r\n") + QStringLiteral("ほか%1件").arg(files.size() - kNamed);
    return text;
}

} // namespace

QString ImportEndText(const QStringList& notTaken)
{
    if (notTaken.isEmpty())
        return ImportCompletedText();
    return QStringLiteral("取り込みを終了しました。")
        + namedFiles(QStringLiteral("次のファイルは取り込めませんでした。"), notTaken);
}

QString LeftOutFilesText(const QStringList& files, bool generalAlbum)
{
    if (files.isEmpty())
        return QString();
    return namedFiles(generalAlbum ? QStringLiteral("次のファイルはファイル形式が対応していないため、取り込みませんでした。")
                                   : QStringLiteral("次のファイルは管理基準で定められているファイル形式（JPEG）ではないため、"
                                                    "取り込みませんでした。"),
                      files);
}

QString UnsortableBoxName()
{
    return QStringLiteral("自動整理不可フォルダ");
}

QString OtherClassificationName()
{
    return QStringLiteral("その他");
}

// ---------------------------------------------------------------------------------------------------------------
// Files into the selected folder

TreeImportOutcome ImportPhotoFiles(const TreeImportContext& context, const QString& sourceFolder, QStringList names,
                                   QStandardItem* target, ProgressState& progress)
{
    TreeImportOutcome outcome;
    if (!ready(context) || !target || names.isEmpty())
        return outcome;
    if (!TakesImportedPhotos(context.model->folderOf(target))) {
        MsgBox(FolderImportRefusedText(), MB::OKOnly | MB::Information, kImportConfirm);
        outcome.refused = true;
        return outcome;
    }
    QElapsedTimer timer;
    timer.start();
    QString source = sourceFolder;
    if (!source.endsWith(QLatin1Char('/')) && !source.endsWith(QLatin1Char('\\')))
        source += QLatin1Char('/');
    const QString longSource = GetLongPath(source);
    if (!longSource.isEmpty())
        source = longSource;
    std::sort(names.begin(), names.end());
    WriteDiagnosticLog(kFileImportLog + QStringLiteral("ファイル読込:") + QString::number(names.size()));

    // The full paths in their long form; a name whose long form cannot be had is taken as joined (the intake says
    // why it cannot take it).
    QStringList paths;
    for (const QString& name : std::as_const(names)) {
        const QString joinedPath = source + name;
        const QString longPath = GetLongPath(joinedPath);
        paths << (longPath.isEmpty() ? joinedPath : longPath);
    }

    ImportRun run(context);
    QStringList fitting;
    for (const QString& p : std::as_const(paths)) {
        if (platform::toCp932(p).size() > kMaxPathBytes)
            break;
        fitting << p;
    }
    run.prepare(fitting);

    const int n = int(paths.size());
    progress.setMaximum(100);
    for (int i = 0; i < n; ++i) {
        if (StopConfirmed(progress)) {
            outcome.stopped = true;
            break;
        }
        progress.setOperation(QStringLiteral("写真ファイル取得中") + QStringLiteral("   ") + QString::number(i + 1)
                              + QLatin1Char('/') + QString::number(n));
        progress.setItem(names.at(i) + QStringLiteral("を取り込み中"));
        const QString& path = paths.at(i);
        WriteDiagnosticLog(kFileImportLog + QStringLiteral("ファイル:") + names.at(i));
        WriteDiagnosticLog(kFileImportLog + QStringLiteral("ファイル(フルパス):") + source + names.at(i));
        WriteDiagnosticLog(kFileImportLog + QStringLiteral("ファイル(ロング):") + path);
        if (platform::toCp932(path).size() > kMaxPathBytes) {
            MsgBox(FolderTreeDrop::TooLongText(path), MB::OKOnly | MB::Critical, kImportConfirm);
            outcome.tooLong = true;
            break;
        }
        if (run.ImportFileToCurrentFolder(path, target, outcome) == FileTake::Failed)
            break;
        progress.setValue((i + 1) * 100 / n);
        progress.keepGoing();
    }
    if (!outcome.tooLong && !outcome.failed)
        context.intake->setReadPath(source);
    WriteDiagnosticLog(kFileImportLog + QStringLiteral("ファイル読込処理時間:") + DiagnosticSeconds(timer.elapsed()));
    return outcome;
}

// ---------------------------------------------------------------------------------------------------------------
// A disk folder with its tree

TreeImportOutcome ImportDiskFolder(const TreeImportContext& context, const QString& chosenFolder,
                                   QStandardItem* selected, ProgressState& progress)
{
    TreeImportOutcome outcome;
    if (!ready(context) || !selected)
        return outcome;
    FolderList* selectedFolder = context.model->folderOf(selected);
    if (!TakesImportedPhotos(selectedFolder)) {
        MsgBox(FolderImportRefusedText(), MB::OKOnly | MB::Information, kImportConfirm);
        outcome.refused = true;
        return outcome;
    }
    QString chosen = NativePath(chosenFolder);
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    // ImportBaseFolder: the folder above the chosen one.
    const QString base = QFileInfo(chosen).absolutePath();
    // Every file the album takes (as a file chosen on its own would be taken); the others are named at the end.
    QStringList leftOut;
    const bool general = context.generalAlbum;
    QStringList entries = ListFolderFiles(
        chosen, [general](const QString& file) { return PhotoListManager::IsSupportedFile(file, general); }, &leftOut);
    entries.removeFirst(); // index 0 is empty
    if (entries.isEmpty())
        return outcome;

    const QString topName = entries.first().section(QLatin1Char('\\'), 0, 0);
    ImportRun run(context);
    QStandardItem* top = nullptr;
    if (FolderTreeModel::key(selected) == FolderTreeModel::kUnsortedKey) {
        // A top-level folder whose name is numeric is named with "@" in front.
        const QString topLevelName = numericName(topName);
        if (context.root->IsExists(topLevelName)) {
            MsgBox(SameRootFolderText(), MB::OKOnly | MB::Information, kImportConfirm);
            outcome.refused = true;
            return outcome;
        }
        top = run.AddImportSubFolder(nullptr, topLevelName);
    } else {
        const QString name = FreeFolderName(topName, [&](const QString& c) { return selectedFolder->IsExists(c); });
        top = run.AddImportSubFolder(selected, name);
    }
    if (!top) {
        outcome.failed = true;
        return outcome;
    }
    outcome.last = top;
    run.makeCurrent(top);

    // The image files, in the listing's order, with their full paths.
    QStringList files;
    for (const QString& e : std::as_const(entries)) {
        if (!e.endsWith(QLatin1Char('\\')))
            files << base + QLatin1Char('/') + QString(e).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    run.prepare(files);

    progress.setMaximum(int(entries.size()));
    int fileIndex = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (StopConfirmed(progress)) {
            outcome.stopped = true;
            break;
        }
        const QString& entry = entries.at(i);
        progress.step(entry, int(i));
        QStringList levels = entry.split(QLatin1Char('\\'));
        levels.removeFirst(); // the chosen folder's own name
        const QString fileName = levels.takeLast(); // "" for an entry that stands for a folder
        QStandardItem* box = run.ensure(top, levels, outcome);
        if (!box)
            break;
        if (!fileName.isEmpty()) {
            if (run.ImportFileToCurrentFolder(files.at(fileIndex++), box, outcome) == FileTake::Failed)
                break;
        }
        progress.setValue(int(i) + 1);
        progress.keepGoing();
    }
    run.makeCurrent(outcome.last);
    if (!outcome.aborted())
        MsgBox(ImportEndText(outcome.notTaken) + LeftOutFilesText(leftOut, general),
               MB::OKOnly | (outcome.notTaken.isEmpty() ? MB::Information : MB::Exclamation), kImportConfirm);
    return outcome;
}

// ---------------------------------------------------------------------------------------------------------------
// Import_FolderNew

QStandardItem* ImportFolderPath(const TreeImportContext& context, const QString& path)
{
    if (!context.root || !context.model)
        return nullptr;
    QStringList levels = path.split(QLatin1Char('\\'));
    if (levels.size() > 1 && levels.last().isEmpty())
        levels.removeLast(); // one trailing "\"
    for (qsizetype i = 0; i < levels.size() && i < 2; ++i)
        levels[i] = numericName(levels.at(i));

    // A path with a name the tree does not accept makes nothing.
    for (const QString& name : std::as_const(levels)) {
        if (!MasterFolderFile::IsAcceptedName(name))
            return nullptr;
    }
    ImportRun run(context);
    TreeImportOutcome outcome;
    QStandardItem* node = nullptr;
    for (const QString& name : std::as_const(levels)) {
        const QString key = joined(FolderTreeModel::key(node), name);
        if (QStandardItem* there = run.existing(key)) {
            node = there;
            outcome.last = there;
            continue;
        }
        if (node && !isUser(context.model->folderOf(node)))
            break;
        QStandardItem* made = run.AddImportSubFolder(node, name);
        if (!made)
            break;
        node = made;
        outcome.last = made;
    }
    run.makeCurrent(outcome.last);
    return outcome.last && FolderTreeModel::key(outcome.last) == joined(QString(), levels.join(QLatin1Char('\\')))
        ? outcome.last
        : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Blackboard data

namespace {

// The folder levels of the blackboard data read last: 写真区分, then 工種, 種別 and 細別 as far as they come without a
// gap; the unsortable box when the file has no data or a name the tree does not accept.
QStringList boardLevels(bool hasData)
{
    const BoardPhotoInfoRecord& b = Glob().BoardPhotoInfo;
    if (!hasData)
        return {UnsortableBoxName()};
    QStringList levels = {b.PhotoClassification.isEmpty() ? OtherClassificationName() : b.PhotoClassification};
    for (const QString* next : {&b.ConstructionType, &b.MiddleClassification, &b.SmallClassification}) {
        if (next->isEmpty())
            break;
        levels << *next;
    }
    for (const QString& name : std::as_const(levels)) {
        if (!MasterFolderFile::IsAcceptedName(name))
            return {UnsortableBoxName()};
    }
    return levels;
}

} // namespace

TreeImportOutcome ImportBoardPhotos(const TreeImportContext& context, const QStringList& files,
                                    ProgressState& progress)
{
    TreeImportOutcome outcome;
    if (!ready(context))
        return outcome;
    ImportRun run(context);
    run.makeCurrent(context.model->node(FolderTreeModel::kUnsortedKey));
    run.prepare(files);
    progress.setMaximum(int(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (StopConfirmed(progress)) {
            outcome.stopped = true;
            break;
        }
        const QString& file = files.at(i);
        progress.step(GetFileName(file), int(i));
        Glob().BoardPhotoInfo = BoardPhotoInfoRecord();
        QStringList levels = boardLevels(ReadBoardPhotoInfoFromFile(file) == QLatin1String("1"));
        // A first level that names a folder of another kind (the unsorted or a management box) sorts nothing.
        if (const FolderListPtr first = context.root->SearchFolder(levels.first());
            first && first->FolderType() != FolderType::User)
            levels = {UnsortableBoxName()};
        QStandardItem* top = run.existing(levels.first());
        if (!top) {
            top = run.AddImportSubFolder(nullptr, levels.first());
            if (!top) {
                outcome.failed = true;
                break;
            }
            outcome.last = top;
        }
        QStandardItem* box = run.ensure(top, levels.mid(1), outcome);
        if (!box)
            break;
        outcome.last = box;
        if (run.ImportFileToCurrentFolder(file, box, outcome) == FileTake::Failed)
            break;
        progress.setValue(int(i) + 1);
        progress.keepGoing();
    }
    // The blackboard data of the last file is no default for the photos taken in after the import.
    Glob().BoardPhotoInfo = BoardPhotoInfoRecord();
    run.makeCurrent(outcome.last);
    if (!outcome.aborted())
        MsgBox(ImportEndText(outcome.notTaken),
               MB::OKOnly | (outcome.notTaken.isEmpty() ? MB::Information : MB::Exclamation), kImportConfirm);
    return outcome;
}
