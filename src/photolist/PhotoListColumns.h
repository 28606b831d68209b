#pragma once
// The columns of the photo list's attribute grid: column 1 the picture and the row kind, column 2 the mark of a
// reference drawing, column 3 the photo title, then one column per visible photo attribute of the album's template,
// in the template's order. The column of 写真ファイル名 is hidden; it carries every photo row's file name, by which
// the row's photo is known. The column map (the attribute of every column from 3 on, with the help texts of its
// item) is what the grid, the help strip, the navigation and the commands look attributes up by. No widget here.
#include "album/Photo.h"
#include "album/PropertyList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The help texts of a column's item, shown in the help strip while a cell of the column is active.
struct ColumnInfoRecord {
    QString Description;
    QString DataType;
    qint16 Length = 0;
    QString Sample;
};

// One attribute column of the grid.
struct PhotoListColumn {
    int col = 0;         // grid column, 3 on
    QString key;         // the attribute's key
    QString caption;     // the header text
    bool hidden = false; // the file-name column
    ColumnInfoRecord info;
    PropertyPtr item; // a clone of the template's item (its input kind, choices and flags)
};

class PhotoListColumns {
public:
    static constexpr int kPictureCol = 1;
    static constexpr int kDraftCol = 2;
    static constexpr int kTitleCol = 3;
    // Header texts of columns 1 and 2.
    static const QString kPictureHeader; // two blanks
    static const QString kDraftHeader;   // "付"

    // Builds the map from the album's photo attribute template: the title (its caption, or its key when the
    // template lacks it) in column 3, then every other visible item in order from column 4 on.
    void Build(const PropertyList& photoPropertyList);
    void Clear();
    bool isEmpty() const { return m_columns.isEmpty(); }

    // The attribute columns, column 3 first.
    const QList<PhotoListColumn>& columns() const { return m_columns; }
    // The grid's column count: the last column of the map; 0 while the map is empty.
    int LastCol() const { return m_columns.isEmpty() ? 0 : m_columns.last().col; }
    // The column of 写真ファイル名; 0 when the template shows no such item.
    int FileNameCol() const { return m_fileNameCol; }
    // The column of an attribute: 3 plus its position in the map (the first column of that key); 0 when it has none.
    int ColumnOfKey(const QString& key) const { return m_colOfKey.value(key, 0); }
    // The attribute column `col`; nullptr for columns 1 and 2 and beyond the map.
    const PhotoListColumn* column(int col) const;
    // The first attribute column whose caption is `header`; nullptr when none.
    const PhotoListColumn* columnByHeader(const QString& header) const;
    // The header texts of columns 1 to LastCol.
    QStringList Headers() const;

private:
    QList<PhotoListColumn> m_columns;
    QHash<QString, int> m_colOfKey;
    int m_fileNameCol = 0;
};
