#pragma once
// Folder rows (FOLDERT) of the album database: the reserved rows, new top-level folders, rename, move and delete,
// and the translation between a folder's number and its path (folder names from the top joined by "\").
#include "album/AlbumDatabase.h"
#include "album/AlbumStore.h"
#include "album/FolderList.h"

#include <functional>

// Name and type of the unsorted box and of the two management-information boxes.
inline const QString kUnsortedBoxName = QStringLiteral("未整理箱");
inline const QString kWorksInfoBoxName = QStringLiteral("工事管理情報");
inline const QString kDesignInfoBoxName = QStringLiteral("業務管理情報");

// MiseiriFolAddDB: adds the unsorted box row (FolderNo 1) when it is missing and, for a standard kind "koji..." or
// "sekkei...", the management-information box row (FolderNo 0) when no FolderNo 0 row named "...管理情報" exists.
// Written directly (no transaction); an engine error shows the box titled "MiseiriFolAddDB" (critical icon).
void MiseiriFolAddDB(SqlDatabase& db, const QString& kensaKind);

// Adds to `root` the reserved boxes of a new album: for a standard kind "koji..." or "sekkei..." its
// management-information box (number 0), then the unsorted box (number 1).
void AddReservedBoxes(FolderList& root, const QString& kensaKind);

// The rows of the reserved boxes of a new album's tree (the top-level nodes of `root`: the management box of the
// standard's kind, the unsorted box), each with ParentNo -1 and its number as POrder. False after the box of
// DBInsertData.
bool InsertReservedFolderRows(SqlDatabase& db, const FolderList& root);

// The folders of FOLDERT numbered `folderNo` as the tree shows them (ShownFolderTree): at most one path; none when
// the tree shows no such folder or on an error (no message).
QStringList FoldersNumbered(SqlDatabase& db, qint32 folderNo);

// AddRootFolder: a new top-level "User" folder `name`: FolderNo after the greatest (FolderNumberAfter: refused,
// naming the folder that holds the largest number, when that is the greatest), POrder the number of top-level rows
// + 1, or after the greatest of them when one holds that already (OrderAfter). The row is written first; only then
// the node is added to the top of `root`'s tree (and returned in `node`). False after the box of DBInsertData or the
// refusal; the tree is unchanged then.
bool AddRootFolder(FolderList& root, SqlDatabase& db, const QString& name, FolderListPtr* node = nullptr);

// DeleteFolderData: deletes the rows of that folder number (photo rows are not touched). False after a plain box
// (description, colon, number) and a rollback.
bool DeleteFolderData(SqlDatabase& db, qint32 folderNo);

// RenameFolderData: the first row under the node's parent (ParentNo -1 for a top-level node) named `oldName` gets
// `newName`. Engine errors are thrown (DbError) to the caller.
void RenameFolderData(SqlDatabase& db, const FolderList& node, const QString& oldName, const QString& newName);
void RenameFolderData(SqlDatabase& db, qint32 parentNo, const QString& oldName, const QString& newName);

// FolHenkanDB: every row of that number gets the name; the box titled "FolHenkanDB" on an error.
void FolHenkanDB(SqlDatabase& db, qint32 folderNo, const QString& newName);

// MoveFolderData: the folder's row gets ParentNo `newParentNo` and POrder `newPosition`; the rows left under its
// old parent are renumbered in their order ("User" 2, 3, 4 ...; "Temp" 1; "INDEX_C"/"INDEX_D" 0; other types keep
// theirs). All of it in one transaction: on an engine error nothing is changed and the DbError is thrown.
void MoveFolderData(SqlDatabase& db, qint32 folderNo, qint32 newParentNo, qint32 newPosition);
// The rows of the folder numbers get their POrder, in one transaction; an engine error (DbError) undoes them all.
void SetFolderOrders(SqlDatabase& db, const QList<std::pair<qint32, qint32>>& folderOrders);

// FolderPathExists: whether the folder path exists under `parentNo` (-1 the top level); one trailing "\" is ignored.
bool FolderPathExists(SqlDatabase& db, const QString& path, qint32 parentNo = -1);

// The folder number of the path found exactly from the top, level by level; -1 when a level is missing or on an
// error. Names are compared exactly; one trailing "\" is ignored.
qint32 FindFolderNoByPath(SqlDatabase& db, const QString& path);

// Asked by GetFolderNoFromPath to make every level of a missing path exist (the folder tree's Import_FolderNew, which
// adds the tree nodes and their rows); true when it did.
using CreateFolderPath = std::function<bool(const QString& path)>;

// GetFolderNoFromPath: the number of the folder with that exact path; when the path does not exist, `createPath`
// is asked to make it first. The management-information box (folder 0) gives the unsorted box (1). -1 when the
// path cannot be found or made, or on an error (no message): the caller reports it rather than filing photos into
// the unsorted box.
qint32 GetFolderNoFromPath(SqlDatabase& db, const QString& path, const CreateFolderPath& createPath = {});

// GetFolPathFromFolNumDB: the path of a folder number read from `table` (FOLDERT or a link such as "FOLDERT2") of
// the album database; "" when the number has no row. The box titled "GetFolPathFromFolNumDB" on an error.
QString GetFolPathFromFolNumDB(SqlDatabase& db, const QString& table, qint32 folderNo);

// GetFolPathFromFolNum: the FullPath of the first node below `node` (depth first) whose FolNumber is the number; ""
// when there is none.
QString GetFolPathFromFolNum(qint32 folderNo, const FolderList& node);
