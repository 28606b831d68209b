#pragma once
// The imports into the folder tree, without a screen: image files chosen by the user into the selected folder
// ("写真の取込み" > "ファイルから"), a disk folder with its whole folder tree as folders below the selected folder
// ("選択フォルダごと取込み"), the photos of an electronic blackboard sorted into folders by the data they carry
// (the blackboard-data import), and Import_FolderNew, which makes every level of a folder path exist for the imports
// driven by CSV rows. The pane asks the questions, shows the progress window and holds the photo-busy flag; these
// do the work.
//
// Every new photo goes through the intake service and is placed at the end of its folder with its row; every new
// folder through AddFolder. A new folder's parent is found by its full path, so a name repeated on a path and trees
// of any depth are placed right. The photo list's folder-change events are off while an import runs; each folder
// that got photos is announced once at the end. A run stopped by the user (Yes to "中止してもよろしいですか？")
// keeps everything taken in until then.
#include "mainwindow/FolderCommands.h"

#include <QString>
#include <QStringList>

#include <functional>

class ProgressState;
class QStandardItem;

// What the imports work on besides FolderTreeWork.
struct TreeImportContext : FolderTreeWork {
    bool generalAlbum = false; // a general album takes the raster types, the others JPEG only
    // Makes a node the selected and current one and reports it (the pane's changeCurrentNode).
    std::function<void(QStandardItem* node)> makeCurrent;
};

// How an import ended.
struct TreeImportOutcome {
    int imported = 0;        // photos taken in
    bool stopped = false;    // the user stopped it
    bool tooLong = false;    // a path of more than 255 bytes ended it (after its message)
    bool failed = false;     // a row could not be written or a folder not made (after the message)
    bool refused = false;    // nothing was done (after the message)
    QStringList notTaken;    // the files the intake refused or could not take in (each after its message)
    QStandardItem* last = nullptr; // the folder made or reached last (left selected and current)
    bool aborted() const { return stopped || tooLong || failed || refused; }
};

// "EditPhotoInportFile": the files `names` of `sourceFolder` (the dialog's folder and names), sorted by name, as
// photos of the folder of `target`. The source folder's long form with its trailing separator becomes the intake's
// ReadPath unless a path of more than 255 bytes in the system's code page ended the import at that file (with
// "パスが255バイトを超えています。"...); a failed row write ends it too. `progress` shows "写真ファイル取得中   i/n"
// and the file, and can stop it.
TreeImportOutcome ImportPhotoFiles(const TreeImportContext& context, const QString& sourceFolder, QStringList names,
                                   QStandardItem* target, ProgressState& progress);

// "EditFolderInportFile" after the question: the folder `chosenFolder` becomes a folder below the folder of
// `selected` (named "A(1)", "A(2)" ... when the name is taken), or a top-level folder when `selected` is the unsorted
// box (a numeric name then gets "@" in front; a top-level folder of that name refuses the import with
// "ﾙｰﾄ上に同じﾌｫﾙﾀﾞ名があるので、追加できません。"); its sub-folders become folders below it, also those without an
// image, and each image file a photo of the folder of its folder - the entries of one folder in name order, its
// files before its sub-folders. A management box refuses the import (FolderImportRefusedText). "取り込みを完了しました。"
// at the end unless the import was refused, stopped or failed.
TreeImportOutcome ImportDiskFolder(const TreeImportContext& context, const QString& chosenFolder,
                                   QStandardItem* selected, ProgressState& progress);

// Import_FolderNew: makes every level of the folder path `path` (names joined by "\") exist - the first and second
// level with "@" in front when numeric - and leaves its deepest folder selected and current. A level below a folder
// that is not a user folder, or whose name the tree does not accept as a folder name, ends the walk there. The node
// of the deepest folder of the path, or nullptr when the path could not be made whole.
QStandardItem* ImportFolderPath(const TreeImportContext& context, const QString& path);

// "JpegXMP_InportFile": the JPEG files `files` (in that order), each into the folder its blackboard data names,
// "写真区分\工種\種別\細別" as far as the data gives the levels without a gap (an empty 写真区分 is "その他"); a file
// without such data (no XMP, another schema, XMP that is not well-formed, a name the tree does not accept) goes into
// "自動整理不可フォルダ". Missing folders are made, existing ones reused. The unsorted box becomes current first. The
// blackboard record is empty again afterwards. "取り込みを完了しました。" at the end unless it was stopped or failed.
TreeImportOutcome ImportBoardPhotos(const TreeImportContext& context, const QStringList& files,
                                    ProgressState& progress);

// Whether photos may be imported into the folder of `node`: the unsorted box and user folders (not a management
// box or a master folder).
bool TakesImportedPhotos(const FolderList* folder);
// The messages of the imports.
QString FolderImportRefusedText();
QString SameRootFolderText();
QString ImportCompletedText();
// What the end of an import says: ImportCompletedText() when every file was taken in; when the intake refused or
// could not take some (`notTaken`, each told already), "取り込みを終了しました。" and those files, the first 20 by name
// and the rest counted.
QString ImportEndText(const QStringList& notTaken);
// What the end of a folder import adds for the files of the folder it did not take (their type is not one the album
// takes): a line saying why and the files, the first 20 by name and the rest counted; "" when none was left out.
QString LeftOutFilesText(const QStringList& files, bool generalAlbum);
// The box of photos whose blackboard data does not sort them, and the first level of data without a 写真区分.
QString UnsortableBoxName();
QString OtherClassificationName();
