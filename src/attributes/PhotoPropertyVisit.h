#pragma once
// One visit of the photo information window to a photo, apart from the window: the clone of the photo's attributes
// that the window edits, the photo's reference drawings as the rows of the drawing grid, their registration and
// deletion, the commit of the clone (to the photo, the album's photo attribute template, the photo's row and the
// drawing rows) and the cancel.
//
// Drawings of an album with a version are groups of repeatable items numbered 001, 002 ... (record format, stored
// file name, source file name, title, MIME, additional information); albums without a version hold up to three
// drawings in "参考図1" to "参考図3". A registration is whole at once (the drawing, its file, its row and its items
// in the clone) or leaves nothing; a drawing deleted from the grid goes at the commit, together with its items,
// its file and its rows, so that a cancel leaves the photo, the rows and the files in agreement. A drawing
// registered and deleted in the same visit goes at once (nothing outside the visit names it).
#include "album/Photo.h"
#include "album/PropertyList.h"

#include <QList>
#include <QString>
#include <QStringList>

class PhotoList;

// One row of the drawing grid.
struct DrawingRow {
    QString format;     // column 1: record format
    QString storedName; // column 2: the drawing key, ".", the record format (the file in the drawing folder)
    QString sourceName; // column 3: the source file name
    QString title;      // column 4
    QString info;       // column 5: additional information
    QString itemKey;    // column 6: the key of the group's file-name item ("参考図n" without a version)
};

class PhotoPropertyVisit {
public:
    // The grid's columns (1-based as the window numbers them).
    enum Column { FormatCol = 1, StoredNameCol = 2, SourceNameCol = 3, TitleCol = 4, InfoCol = 5, ItemKeyCol = 6 };
    // Most characters of the editable columns.
    static int maxLength(int col) { return col == TitleCol ? 80 : 127; }

    PhotoPropertyVisit() = default;

    // Starts a visit: the photo (of an album's PhotoList) and whether its album records a version.
    void load(const PhotoPtr& photo, bool versioned);
    const PhotoPtr& photo() const { return m_photo; }
    const PropertyListPtr& clone() const { return m_clone; }
    bool versioned() const { return m_versioned; }

    // The attribute list has drawing items at all.
    bool ExistDraft() const { return m_existDraft; }
    const QList<DrawingRow>& rows() const { return m_rows; }
    // Sets an editable cell (columns 3 to 5; longer texts are cut to the column's length, between characters).
    void setCell(int row, int col, const QString& text);
    // The file of a drawing row (0-based); "" when the album has no such drawing.
    QString drawingPath(int row) const;
    // The values of "写真ファイル日本語名" and "写真タイトル" when the photo was loaded.
    const QString& japaneseName() const { return m_japaneseName; }
    const QString& title() const { return m_title; }

    // AddDraft: registers the file under the register-filter mode ("FilterSankozu", "ALL" or ""): checks it (path of
    // at most 255 bytes, existing, of a type the mode takes, room for it), makes the drawing, copies the file into
    // the drawing folder, inserts its row and fills its items in the clone. Refusals and failures are told; on a
    // failure everything made for it is removed again. True when registered (a new last row).
    bool AddDraft(const QString& path, const QString& mode);
    // Asks and deletes drawing row `row` (0-based) from the grid and the clone. A drawing of this visit goes at once
    // with its file and rows; one the photo had goes at the commit. True when deleted.
    bool DeleteDraft(int row);

    // SubOK: the clone goes to the photo and the template (DirtyTemplate when captions or items changed, then every
    // photo follows the template), deleted drawings go with their files and rows, the photo's row and the drawing
    // rows are written. A failed write is told and undone (photo and template put back); the visit then counts as
    // cancelled. True when committed.
    bool SubOK();
    // Cancel: the drawings registered in this visit go (files and rows); the photo is left as it is.
    void Cancel();

    bool Canceled() const { return m_canceled; }
    // Whether any commit of this window succeeded (a step commits the photo left, also when the visit is cancelled
    // later).
    bool Committed() const { return m_committed; }
    bool DirtyTemplate() const { return m_dirtyTemplate; }

private:
    PhotoList* photos() const;
    bool snapshotHas(const QString& storedName) const;
    bool fillGroup(DrawingRow& row);
    void removeGroup(const QString& itemKey);
    void removeDrawingNow(const QString& storedName);
    void mergeCloneIntoPhoto();
    QStringList rowColumns(const DrawingRow& row) const;

    PhotoPtr m_photo;
    PropertyListPtr m_clone;
    bool m_versioned = true;
    bool m_existDraft = false;
    QList<DrawingRow> m_rows;
    QStringList m_snapshot; // stored names of the drawings the photo had when loaded
    QString m_japaneseName;
    QString m_title;
    bool m_canceled = false;
    bool m_committed = false;
    bool m_dirtyTemplate = false;
};

// The names of the six repeatable items of a drawing group, in their order.
QStringList DrawingItemNames();
