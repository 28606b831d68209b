#pragma once
// What the template item editor hands back is applied to the open album here: its two item grids (album items and
// photo items, one attribute a row, fourteen columns) change the album's attribute lists, and the photos take the
// photo attributes they lack. The grids are any item models whose rows and columns are the grid's less one (rows
// and columns of the grid count from 1).
#include "album/PropertyList.h"

#include <QString>

class Album;
class PhotoList;
class QAbstractItemModel;

// The columns of an item grid.
namespace ItemGridColumn {
enum : int {
    Caption = 1,
    Description,
    Key,
    ExportXML,
    Visible,
    PropertyType,
    SelectItems,
    Value,
    Locked,
    Essential,
    Length,
    DataType,
    Sample,
    AllowCustomize,
    Count = AllowCustomize,
};
}

// ApplyItemGrid: each row with a caption names an attribute by its key (an empty key cell takes the caption, also
// in the grid). An attribute the list has takes the row's caption and description only; a new one is appended with
// every field from the row, empty cells taking their defaults (export "False", visible "True", type "Text", locked
// and essential "False", length "0", allow-customize "True").
void ApplyItemGrid(PropertyList& list, QAbstractItemModel& grid);

// ApplyTemplateItems: the album's template name, its attribute list from the album grid, its photo attribute list
// from the photo grid; then every photo gets each photo attribute it lacks (a copy) and the caption and description
// of those it has.
void ApplyTemplateItems(Album& album, const QString& templateName, QAbstractItemModel& albumGrid,
                        QAbstractItemModel& photoGrid);
// The same on the lists themselves (either may be null).
void ApplyTemplateItems(PropertyList* albumAttributes, PhotoList* photos, QAbstractItemModel& albumGrid,
                        QAbstractItemModel& photoGrid);
