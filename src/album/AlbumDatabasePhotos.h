#pragma once
// Photo rows (PHOTOT) of the album database: the one mapping of a photo's attributes onto the attribute columns,
// the row writers that keep the flag columns and the digest list in step with the attributes, the deletions, and
// the reading of a photo from its row.
#include "album/AlbumDatabase.h"
#include "album/FolderList.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

// Attribute values of the flag columns.
inline const QString kYes = QStringLiteral("する");
inline const QString kNo = QStringLiteral("しない");
// The attribute that holds the representative-photo number (DaihyoFlg).
inline const QString kRepresentativeKey = QStringLiteral("代表写真");

// ---- The attribute-to-column mapping ---------------------------------------------------------------------------

// Whether an attribute key names a reference-drawing item (its values live in DRAFTT, never in a PCol column): the
// key contains "参考図", "記録形式" or "付加情報".
bool IsDrawingItemKey(const QString& key);
// The one mapping every reader and writer of PHOTOT uses: for each attribute of the list, in order, the number k of
// its column "PCol" k (1, 2, ... counting the attributes that are not drawing items), or 0 for a drawing item.
QList<int> AttributeColumnNumbers(const PropertyList& list);
// The PHOTOT column of the attribute `key` by that mapping ("PCol" k); "" when no attribute has that key or it is a
// drawing item.
QString GetPropertyColumnKey(const PropertyList& list, const QString& key);
// The pairs "PCol" k = value of the photo's attributes by that mapping (an empty or null value gives ""). More than
// 40 attributes give a pair for a column that does not exist, which makes the write fail.
FieldValuePairs AttributeColumnPairs(const PropertyList& list);
// The photo number of a photo key or file name: the value of the seven digits after its first character.
qint32 PhotoNumberOf(const QString& keyOrFileName);
// The key of a photo row: its file name without the extension ("" for a name without one).
QString PhotoKeyOfFileName(const QString& photoFileName);
// The one rule by which a photo row and its drawing rows are paired, by every reader and writer of DRAFTT.PhotoNo: a
// photo row's drawings are the rows whose PhotoNo is the number of its key (PhotoNumberOf), whatever the row's own
// PhotoNo column holds (the two agree in every row the program writes).
qint32 DrawingOwnerNumber(const QString& photoFileName);
// The thumbnail file name of a photo key, the same for the intake and the loaders: the key followed by ".BMP".
// Existing thumbnails of either case are found with NativePath (common/FileFunctions.h).
QString StampFileNameForKey(const QString& photoKey);

// ---- List numbers kept -----------------------------------------------------------------------------------------

// What the row writers know of the folders' photo rows without asking the database: per folder the number of its
// rows (a new photo of the unsorted box takes that + 1) and the greatest PListNo among them (a photo placed at the
// end of a folder takes that + 1). The first question about a folder is asked of the rows; the answer is kept and
// moved on by every row the writers below add or move, so that an import of thousands of photos into one folder
// does not scan the folder for each. What is kept holds only while the connection is as the writers last left it
// (SqlDatabase::ChangeMark): any other write, rollback or failure on it since forgets it all, and so does a
// connection of shared mode, whose file other connections may change. A writer given no memory asks every time.
class PhotoListNumbers {
public:
    // Before a writer looks or writes: everything is forgotten unless `db` is as the last take() or leave() found
    // it.
    void take(SqlDatabase& db);
    // After a writer that kept the memory in step with what it wrote (or wrote no photo row): it holds for `db` as
    // it is now.
    void leave(SqlDatabase& db);
    void forget();

    // The number of rows of the folder, asked of the rows the first time; 0 on any error (nothing kept then).
    qint32 rowCount(SqlDatabase& db, qint32 folderNo);
    // The greatest PListNo of the folder as GetMaxValue gives it (0 for an empty folder or one without a number),
    // asked of the rows the first time; 0 on any error.
    qint32 greatest(SqlDatabase& db, qint32 folderNo);
    // A row with the folder number `folderNo` and the list number `listNo` (the values the row holds now) was
    // written, or a row left them (to another folder, or for another number).
    void added(const QVariant& folderNo, const QVariant& listNo);
    void left(const QVariant& folderNo, const QVariant& listNo);

    // How many times the rows were asked (a count or a greatest number) by any memory of the process: what the
    // tests and the benchmark look at to see that many rows of a folder ask once.
    static quint64 questions();

private:
    static bool integerColumns(SqlDatabase& db);

    // A folder's greatest PListNo: the one the rows gave when asked, and the numbers above it the writers have put
    // into the folder since (a photo taken in and then placed elsewhere takes its number away again, and the greatest
    // before it is known without asking the rows).
    struct Greatest {
        qint32 asked = 0;
        std::multiset<qint32> added; // each above `asked`
        qint32 value() const { return added.empty() ? asked : std::max(asked, *added.rbegin()); }
    };

    bool m_open = false; // the connection is one whose own writes are all its writes
    SqlDatabase::ChangeMark m_mark;
    QHash<qint32, qint32> m_counts;
    QHash<qint32, Greatest> m_greatest;
};

// The list number of a photo that joins a folder of `rows` rows whose greatest PListNo is `greatest`: the number of
// rows + 1, or after the greatest (OrderAfter) when a row holds that already (a list numbered with gaps), so that
// the photo is the last of the list.
qint32 NewListNumber(qint32 rows, qint32 greatest);

// ---- Row writers -----------------------------------------------------------------------------------------------

// AddPhotoData: the new photo's row in the unsorted box (FolderNo 1, PListNo NewListNumber, PrintFlg and NohinFlg
// -1, DigestFlg and DaihyoFlg 0). False after the box of DBInsertData, or without a message for a photo
// without its file-name attribute. `kept`: the list numbers kept for `db`, if any.
bool AddPhotoData(SqlDatabase& db, const Photo& photo, PhotoListNumbers* kept = nullptr);
// AddPhotoDataToFolder: the same with the given folder and list number.
bool AddPhotoDataToFolder(SqlDatabase& db, const Photo& photo, qint32 folderNo, qint32 listNo,
                          PhotoListNumbers* kept = nullptr);
// The row pairs of AddPhotoData / AddPhotoDataToFolder (exposed for imports that write rows in their own batch).
FieldValuePairs NewPhotoRowPairs(const Photo& photo, qint32 folderNo, qint32 listNo);

// How ChangePhotoData treats the pairs: the album's kind (a general album has no delivery and digest flags) and
// whether the photo was dropped on a folder that already set its FolderNo (the pair of FolderNo is then skipped);
// and the list numbers kept for the connection, if any.
struct PhotoRowOptions {
    bool generalAlbum = false;
    bool folderSetByDrop = false;
    PhotoListNumbers* listNumbers = nullptr;
};

// ChangePhotoData: sets the pairs on every row whose PhotoFileName is the name (compared without regard to case).
// FolderNo is skipped when the options say the drop set it. PCol2 drives PrintFlg; in albums of the first kind
// PCol3 drives NohinFlg and PCol4 drives DigestFlg and the photo's digest entry (added at the end for "する",
// removed for "しない"). All rows or none are changed. False when no row has the name or on any error (no message
// of its own).
bool ChangePhotoData(SqlDatabase& db, const QString& photoFileName, const FieldValuePairs& pairs,
                     const PhotoRowOptions& options = {});
// UpdatePhotoData: ChangePhotoData with the photo's attribute columns.
bool UpdatePhotoData(SqlDatabase& db, const Photo& photo, const PhotoRowOptions& options = {});
// UpdatePhotoFolderData: the photo goes to the end of the folder: FolderNo, PListNo after the greatest of that folder
// (OrderAfter; 1 for an empty one), and its attribute columns.
bool UpdatePhotoFolderData(SqlDatabase& db, const Photo& photo, qint32 folderNo, const PhotoRowOptions& options = {});

// DeletePhotoData: deletes the rows whose PhotoFileName is the name in one transaction; `photoNo` receives the
// PhotoNo of the last row deleted (0 when none matched, which is success). `succeeded` false after the box titled
// "DeletePhotoData" and a rollback.
void DeletePhotoData(SqlDatabase& db, const QString& photoFileName, qint32& photoNo, bool& succeeded);
// DeletePhotoDigest: the rows of that PhotoNo get DigestFlg 0 and PCol4 "しない". `succeeded` false after the box
// titled "DeletePhotoDigest" and a rollback.
void DeletePhotoDigest(SqlDatabase& db, qint32 photoNo, bool& succeeded);
// Whether a row has that PhotoFileName (compared without regard to case). Throws DbError.
bool PhotoRowExists(SqlDatabase& db, const QString& photoFileName);
// The PhotoFileName values of a folder's rows by PListNo, then table order. Throws DbError.
QStringList PhotoFileNamesOfFolder(SqlDatabase& db, qint32 folderNo);
// SetDaihyoFlg: the rows of that file name get DaihyoFlg = the value as a whole number, 0 for an empty value. False
// for a value that is not a number and on any error (no message).
bool SetDaihyoFlg(SqlDatabase& db, const QString& photoFileName, const QString& value);
// SetPhotoListNumbers: the rows of each file name get PListNo = its 1-based position in the list, in one
// transaction. False on any error (no message); nothing is changed then.
bool SetPhotoListNumbers(SqlDatabase& db, const QStringList& photoFileNames);

// ---- Attribute helpers -----------------------------------------------------------------------------------------

// GetPhotoPropertyIndex: the 1-based position of the attribute `key` in the album's photo attribute list; 0 when
// absent.
int GetPhotoPropertyIndex(const QString& key, const PropertyList& photoPropertyList);
// AddMultiProperty: inserts copy n of the repeatable item `key` (key + n in three digits, caption key + n) with the
// value right after copy n-1. False when copy n-1 is not in the list.
bool AddMultiProperty(PropertyList& list, const QString& key, int n, const QString& value);

// ---- Reading photos --------------------------------------------------------------------------------------------

// The drawing items of a photo, DCol1 ... DCol5 in this order, and the item that has no column.
QStringList DrawingItemStems();
inline const QString kDrawingMimeStem = QStringLiteral("参考図-MIME");

// LoadPhotoFromRow: fills `photo` from the current PHOTOT row of `row`: key (the file name up to its last "."),
// thumbnail name, folder key (from `root`'s tree, as a loader: IsRemake around it), the attribute values by the
// mapping (attribute columns read by name), and its drawing items from the DRAFTT rows of its number (the first row
// fills the "001" items, each further row adds copy n). Throws DbError/AppError.
void LoadPhotoFromRow(SqlDatabase& db, const SqlStatement& row, Photo& photo, const FolderList& root);
// The drawings of an album without a version: the stored file names (DCol2) of the photo's drawing rows go, in row
// order, into the items "参考図1" to "参考図3" that the photo has (at most three). False, changing nothing, for a
// photo with the repeatable drawing items of an album with a version (or without "参考図1").
bool FillOldDrawingItems(PropertyList& list, const QList<std::array<QVariant, 5>>& rows);

// The drawing items of a photo from its drawing rows (DCol1 ... DCol5 each, in row order): the first row fills the
// "001" items, each further row adds copy n of every item (the MIME item empty) after copy n-1. The rows stop at the
// first copy that cannot be added.
void SetDrawingItemsFromRows(PropertyList& list, const QList<std::array<QVariant, 5>>& rows);
// The attribute values by the one mapping: every attribute with a column gets `columnValue` of its column's name
// ("PCol" k; an invalid QVariant for a column the row lacks). Drawing items are left alone.
void SetAttributeColumnValues(PropertyList& list, const std::function<QVariant(const QString& column)>& columnValue);
// Only the attribute values and drawing items of LoadPhotoFromRow (the loader sets key and folder itself).
void LoadPhotoAttributesFromRow(SqlDatabase& db, const SqlStatement& row, Photo& photo);

// PhotoListDBSorted: true once SortPhotoListByDB has ordered the photo list; the print and export dialogs clear it.
bool& PhotoListDBSorted();
// SortPhotoListByDB: orders the album's photo list as the tree shows the rows (ShownFolderTree: top-level folders by
// POrder, in each folder its photos by PListNo, then its sub-folders depth first; the unsorted box with the photos
// of the folders that show none). The photo objects are moved, not rewritten, so every reference to a photo stays
// valid; photos without a row keep their order after the others. The selection is kept. Does nothing when already
// sorted or with at most one photo.
void SortPhotoListByDB(SqlDatabase& db, PhotoList& photos);
// The file names of the photo rows in that order.
QStringList PhotoFileNamesInTreeOrder(SqlDatabase& db);
