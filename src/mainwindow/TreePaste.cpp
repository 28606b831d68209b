/*
 * Copies photos, and whole folders with their subtrees, into the folder tree by running CopyPhoto
 * once per source photo. PastePhotos copies a list of photo keys into one target folder.
 * PasteFolder makes a new user folder under a free name, then a FolderCopier copies the source
 * folder's photos and recurses through its children, adding a model node for each folder it makes.
 * Each destination folder gets one PhotoCopyTarget from targetOf, so every copy has the attributes
 * of its new path filled. A FolderEventsHeld announces each destination path, and a shared
 * ProgressState counts the photos and can stop the work between them.
 */
#include "mainwindow/TreePaste.h"

#include "album/AlbumStore.h"
#include "album/FolderList.h"
#include "album/PhotoList.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "mainwindow/FolderCommands.h"
#include "mainwindow/FolderTreeModel.h"
#include "mainwindow/FolderTreeRules.h"
#include "photolist/PhotoCopy.h"
#include "photolist/PhotoListManager.h"

#include <QStandardItem>

namespace {

// The fill closure captures the settings, the folder pointer and the path by value, so the target
// stays usable after this returns; the folder it points to must outlive the target.
PhotoCopyTarget targetOf(const FolderTreeWork& c, FolderList& folder, const QString& path)
{
    PhotoCopyTarget target;
    target.folderKey = path;
    target.folderNo = folder.FolNumber();
    // A local copy, so the lambda holds its own settings rather than a reference into the work
    // context.
    const TreeLevelSettings levels = c.levels;
    FolderList* f = &folder;
    target.fill = [levels, f, path](Photo& copy) { FillTreeLevelAttributes(copy, path, f, levels); };
    return target;
}

// Walks one source subtree for a single folder paste. m_copied adds up across every folder it
// visits. The context, run, progress and events are held by reference and must outlive the copier.
class FolderCopier {
public:
    FolderCopier(const FolderTreeWork& c, PhotoCopyRun& run, ProgressState& progress, FolderEventsHeld& events)
        : m_c(c), m_run(run), m_progress(progress), m_events(events)
    {
    }

    // CopyFolderPhotos: the photos of `source` in list order into the folder of `node`. False when the user stopped.
    bool copyPhotos(QStandardItem* node, const FolderList& source)
    {
        // A node without a folder, or no intake, skips only this folder: true lets the paste go on
        // with the others.
        FolderList* folder = m_c.model->folderOf(node);
        if (!folder || !m_c.intake)
            return true;
        const QString path = FolderTreeModel::key(node);
        QStringList names;
        // With a store, the source folder's file names come from it; a failed lookup shows the
        // paste-failed message and skips just this folder. Without a store, the photo list is
        // scanned for photos whose folder key equals the source's full path.
        if (AlbumStore* rows = m_c.photos->store()) {
            const auto found = rows->PhotoFileNamesOfFolder(source.FolNumber());
            if (!found) {
                MsgBox(PhotoPasteFailedText(), MB::OKOnly | MB::Exclamation);
                return true;
            }
            names = *found;
        } else {
            for (const PhotoPtr& p : *m_c.photos) {
                if (p->FolderKey() == source.FullPath())
                    names << p->PhotoFileName();
            }
        }
        // Built once per folder and shared by every photo copied into it.
        const PhotoCopyTarget target = targetOf(m_c, *folder, path);
        m_events.announce(path);
        for (const QString& name : std::as_const(names)) {
            // The photo's key is its file name without the extension, whatever the type.
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            // For example, "IMG_01.JPG" looks up the key "IMG_01", and a name with no dot is used
            // as it is. Names with no photo in the list are passed over without a progress step.
            const PhotoPtr photo = m_c.photos->Item(dot >= 0 ? name.left(dot) : name);
            if (!photo)
                continue;
            m_progress.setItem(photo->key());
            const PhotoCopyOutcome outcome = CopyPhoto(*m_c.intake, *photo, target, m_c.editionCode, m_run);
            // RunEnded counts as a made copy, just as Copied does.
            if (outcome == PhotoCopyOutcome::Copied || outcome == PhotoCopyOutcome::RunEnded)
                ++m_copied;
            // Progress advances for every photo tried, including a failed one.
            m_progress.setValue(m_progress.value() + 1);
            // A failed copy ends the photos of this folder; the folders go on.
            if (outcome == PhotoCopyOutcome::Failed || outcome == PhotoCopyOutcome::RunEnded)
                break;
            // A stop is checked between photos; false goes up through copyTree and ends the whole
            // paste.
            if (!m_progress.keepGoing())
                return false;
        }
        // Checked once more so that a stop after the last photo, or after a break, still ends the
        // paste.
        return m_progress.keepGoing();
    }

    // CopyFolderTree: `source` with its photos and sub-folders as the last child of the folder of `node`. False when
    // the user stopped or a folder could not be made.
    bool copyTree(QStandardItem* node, const FolderList& source)
    {
        // Only user folders take a copy; any other parent skips this subtree without stopping the
        // paste.
        FolderList* parent = m_c.model->folderOf(node);
        if (!parent || parent->FolderType() != FolderType::User)
            return true;
        // A sub-folder keeps its source name as it is, with no free-name search. A failed
        // AddFolder ends the whole paste and is reported as stopped.
        const FolderListPtr folder = AddFolder(*m_c.root, source.key(), FolderType::User, parent);
        if (!folder)
            return false;
        // The node is appended before the photos are copied, because copyPhotos finds the folder
        // through the model node.
        QStandardItem* child = m_c.model->appendFolderNode(node, *folder);
        if (!copyPhotos(child, source))
            return false;
        // A snapshot of the child list, taken before the recursion adds folders to the tree.
        const QList<FolderListPtr> children = source.children();
        for (const FolderListPtr& c : children) {
            if (!copyTree(child, *c))
                return false;
        }
        return true;
    }

    int copied() const { return m_copied; }

private:
    const FolderTreeWork& m_c;
    PhotoCopyRun& m_run;
    int m_copied = 0;
    ProgressState& m_progress;
    FolderEventsHeld& m_events;
};

} // namespace

// Does nothing and returns 0 when the target, the keys, the photo list, the model or the intake is
// missing.
int PastePhotos(const FolderTreeWork& context, const QStringList& photoKeys, QStandardItem* target,
                ProgressState& progress)
{
    if (!target || photoKeys.isEmpty() || !context.photos || !context.model || !context.intake)
        return 0;
    FolderList* folder = context.model->folderOf(target);
    if (!folder)
        return 0;
    const QString path = FolderTreeModel::key(target);
    const PhotoCopyTarget copyTarget = targetOf(context, *folder, path);
    // Held for the whole paste; the destination path is announced before any copy is made.
    FolderEventsHeld events(*context.photos);
    events.announce(path);
    // A fresh copy state for each photo paste; PasteFolder instead takes the caller's run so that
    // one state spans every path of a folder paste.
    PhotoCopyRun run;
    QString lastSource;
    int made = 0;
    // The maximum counts every key, including missing ones, and the value follows the index. With
    // keys a, b and c where b is missing, the value goes 1 and then 3.
    progress.setMaximum(int(photoKeys.size()));
    for (qsizetype i = 0; i < photoKeys.size(); ++i) {
        const PhotoPtr source = context.photos->Item(photoKeys.at(i));
        if (!source)
            continue;
        progress.step(source->key(), int(i));
        // Records the last source tried, even when its copy then fails.
        lastSource = source->PhotoFullPath();
        const PhotoCopyOutcome outcome = CopyPhoto(*context.intake, *source, copyTarget, context.editionCode, run);
        if (outcome == PhotoCopyOutcome::Copied || outcome == PhotoCopyOutcome::RunEnded)
            ++made;
        progress.setValue(int(i) + 1);
        if (outcome == PhotoCopyOutcome::Failed || outcome == PhotoCopyOutcome::RunEnded || !progress.keepGoing())
            break;
    }
    // ReadPath changes only when at least one source photo was found.
    if (!lastSource.isEmpty())
        context.intake->setReadPath(lastSource);
    return made;
}

FolderPasteOutcome PasteFolder(const FolderTreeWork& context, const QString& sourcePath, QStandardItem* target,
                               PhotoCopyRun& run, ProgressState& progress)
{
    FolderPasteOutcome outcome;
    // The default outcome (no node, not stopped, zero counts) is what every refusal returns, so
    // the caller may go on to its next path.
    if (!context.root || !context.photos || !context.model)
        return outcome;
    const FolderListPtr source = context.root->SearchFolder(sourcePath);
    if (!source) {
        MsgBox(MissingFolderText(sourcePath), MB::OKOnly | MB::Exclamation);
        return outcome;
    }
    FolderList* parent = nullptr;
    if (target) {
        parent = context.model->folderOf(target);
        if (!parent || parent->FolderType() != FolderType::User)
            return outcome;
        const QString targetPath = FolderTreeModel::key(target);
        // The separator keeps prefix siblings apart. Pasting "A\B" into "A\BC" is allowed, because
        // "A\BC" does not start with "A\B\"; pasting it into "A\B\C" is refused.
        if (targetPath == sourcePath || targetPath.startsWith(sourcePath + QLatin1Char('\\'))) {
            MsgBox(CopyIntoSubFolderText(source->key()), MB::OKOnly | MB::Exclamation);
            return outcome;
        }
    }
    // The free name is sought among the target folder's children, or among the top-level folders
    // when no target is given.
    const FolderList& among = parent ? *parent : *context.root;
    const QString name = FreeFolderName(source->key(), [&among](const QString& c) { return among.IsExists(c); });
    const FolderListPtr folder = AddFolder(*context.root, name, FolderType::User, parent);
    // No folder was made, so the caller gets no node and the paste is marked stopped.
    if (!folder) {
        outcome.stopped = true;
        return outcome;
    }
    // A null target appends the node at the top level.
    outcome.node = context.model->appendFolderNode(target, *folder);

    FolderEventsHeld events(*context.photos);
    // The total counts the photos of the source path together with those of its sub-folders.
    outcome.total = context.photos->count(sourcePath, true);
    progress.setMaximum(outcome.total);
    progress.setValue(0);
    FolderCopier copier(context, run, progress, events);
    // The top folder's photos go first, then each child subtree; the first false ends the loop.
    bool goOn = copier.copyPhotos(outcome.node, *source);
    // A snapshot: the copy is never inside the source, but the source's list must not change under the loop.
    const QList<FolderListPtr> children = source->children();
    for (qsizetype i = 0; goOn && i < children.size(); ++i)
        goOn = copier.copyTree(outcome.node, *children.at(i));
    // Photos copied before a stop stay in place and are counted in copied.
    outcome.stopped = !goOn;
    outcome.copied = copier.copied();
    return outcome;
}

// The '\r' splits each message into two lines.
QString MissingFolderText(const QString& path)
{
    return path + QStringLiteral("は、既に削除されています。") + QLatin1Char('\r')
        + QStringLiteral("フォルダをコピーできません。");
}

QString CopyIntoSubFolderText(const QString& folderName)
{
    return folderName + QStringLiteral("をコピーできません。") + QLatin1Char('\r')
        + QStringLiteral("受け側のフォルダは、送り側フォルダのサプフォルダです。");
}

QString PhotoPasteKeptText(int copied, int total)
{
    return QString::number(copied) + QStringLiteral("枚の写真を貼り付けました（全") + QString::number(total)
        + QStringLiteral("枚中）。") + QLatin1Char('\r') + QStringLiteral("残りの写真は貼り付けられていません。");
}

QString FolderPasteKeptText(const QString& folderName, int copied, int total)
{
    // An empty name means no folder was made, so the message says only that.
    if (folderName.isEmpty())
        return QStringLiteral("フォルダは作成されていません。");
    return QStringLiteral("作成したフォルダ[") + folderName + QStringLiteral("]に写真を") + QString::number(copied)
        + QStringLiteral("枚貼り付けました（全") + QString::number(total) + QStringLiteral("枚中）。") + QLatin1Char('\r')
        + QStringLiteral("残りのフォルダと写真は貼り付けられていません。");
}
