#pragma once
// The rules of the photo list and the album information sheet (the window PhotoPrintSettingUI shows and runs them):
// which photos a list takes, its columns and their widths, the groups of columns printed side by side, the two
// table documents on the page model (common/PageTable.h) and the photo-list CSV.
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/PropertyList.h"
#include "common/PageDocument.h"
#include "common/PageFont.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace PhotoListPrint {

// The print target options of the window: the folder's photos, the folder's and those of the folders below it,
// every photo of the album (the unsorted box included).
enum TargetOption : int { FolderOnly = 0, FolderAndBelow = 1, WholeAlbum = 2 };

// The font of both tables.
PageFont TableFont();

// Whether a photo lying in `folderKey` is taken: option 0 the folder itself, option 1 the folder and the folders
// below it (the key equal, or beginning with the key and "\"; a sibling whose name merely begins alike is not),
// option 2 every photo.
bool IsTargetPhoto(const QString& folderKey, int option, const QString& targetFolder);
// The photos of the list that are taken, in list order.
QList<PhotoPtr> TargetPhotos(const PhotoList& photos, int option, const QString& targetFolder);

// A column of the photo list: the attribute key ("" for the running number) and its caption.
struct ListColumn {
    QString key;
    QString caption;
};
// The columns: the running number, the title "写真タイトル", then every chosen attribute (value 1 and visible) of
// `choice` other than the title, in its order. The title's caption comes from the choice, else from the photo
// attribute list `photoModel`.
QList<ListColumn> ListColumns(const PropertyList& choice, const PropertyList& photoModel);
// The value of a photo's attribute as the list prints it ("" when the photo has no such attribute).
QString PhotoValue(const Photo& photo, const QString& key);

// Column widths in twips: the number column from the width of "0000" + 100, every other column from its caption's
// width × 1.2 + 100, widened to the widest of its values' width × 1.2 + 100 but never by a value beyond 5100 (a
// caption wider than that keeps its width).
QList<double> ColumnWidths(const QList<ListColumn>& columns, const QList<PhotoPtr>& photos, const PageFont& font);
inline constexpr double kMostValueWidth = 5100;

// A group of columns printed on its own pages: the attribute columns it holds (indexes into the columns, from 2)
// and whether the title column stands beside the number column.
struct ColumnGroup {
    bool withTitle = true;
    QList<int> columns;
};
// The groups from the third column on within `available` twips: each holds the number and title columns and the
// following columns as long as they fit; a group whose first column does not fit beside the title goes without the
// title and takes that column anyway. Without attribute columns one group of number and title.
QList<ColumnGroup> GroupColumns(const QList<double>& widths, double available);

// The names of the two prints.
inline const QString kPhotoListName = QStringLiteral("写真情報一覧");
inline const QString kAlbumInfoName = QStringLiteral("アルバム情報");

// The title line of the photo list and of the album information sheet, followed by the album's name.
QString PhotoListTitle(const QString& albumName);
QString AlbumInfoTitle(const QString& albumName);
// The PDF file proposed for a print: the album's name and the print's name ("橋梁工事_写真情報一覧.PDF"), the
// print's name alone for an album without a name; each print has its own, so taking both proposals keeps both.
QString PdfFileName(const QString& albumName, const QString& printName);

// Appends the photo list of `photos` to `document` (its paper and margins set): one table per group, each from a new
// page, numbered from 1 in each group. Nothing without photos.
void BuildPhotoListDocument(PageDocument& document, const QList<ListColumn>& columns, const QList<PhotoPtr>& photos,
                            const QString& albumName);
// Appends the album information sheet: "項目名" and "項目値", 2500 and 5000 twips when the width between the
// margins exceeds 7500, else a third and two thirds of it; one row per album attribute, hidden ones included.
void BuildAlbumInfoDocument(PageDocument& document, const PropertyList& albumAttributes, const QString& albumName);
// The two column widths of the album information sheet for `available` twips.
QList<double> AlbumInfoWidths(double available);

// The lines of the photo-list CSV: " " and the captions, then per photo its number and values.
QStringList PhotoListCsvLines(const QList<ListColumn>& columns, const QList<PhotoPtr>& photos);

} // namespace PhotoListPrint
