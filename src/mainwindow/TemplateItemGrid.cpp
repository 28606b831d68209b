/*
 * Applies edited item grids to an album. Each grid row with a caption updates or appends one
 * attribute in a PropertyList, matched by its Key cell. ApplyTemplateItems runs the album grid
 * against the album's list and the photo grid against the photo definitions, then pushes those
 * definitions into each photo's own list. Grid rows and columns count from 1 and are shifted to
 * the model's 0-based index only in cell.
 */
#include "mainwindow/TemplateItemGrid.h"

#include "album/Album.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/ValueConversion.h"

#include <QAbstractItemModel>

namespace {

QString cell(const QAbstractItemModel& grid, int row, int col)
{
    // Row 1, column 1 is model index (0, 0). The text is untrimmed, so a caption made only of
    // spaces still counts as present.
    return grid.data(grid.index(row - 1, col - 1)).toString();
}

// The trimmed text of a cell, or `fallback` when it is empty.
QString field(const QAbstractItemModel& grid, int row, int col, const QString& fallback = QString())
{
    const QString text = cell(grid, row, col).trimmed();
    return text.isEmpty() ? fallback : text;
}

bool booleanField(const QAbstractItemModel& grid, int row, int col, const QString& fallback)
{
    bool ok = false;
    const bool value = ToBooleanValue(field(grid, row, col, fallback), &ok);
    // A cell that is not a valid boolean falls back to parsing `fallback`. For example, "maybe" in
    // Visible gives true via "True".
    return ok ? value : ToBooleanValue(fallback, &ok);
}

} // namespace

void ApplyItemGrid(PropertyList& list, QAbstractItemModel& grid)
{
    namespace C = ItemGridColumn;
    const int rows = grid.rowCount();
    for (int row = 1; row <= rows; ++row) {
        const QString caption = cell(grid, row, C::Caption);
        if (caption.isEmpty())
            continue;
        // The empty key cell is filled in the grid itself, so the model shows the key the list
        // will use.
        if (cell(grid, row, C::Key).isEmpty())
            grid.setData(grid.index(row - 1, C::Key - 1), caption);
        // The key is re-read so that it is whatever the model actually stored.
        const QString key = cell(grid, row, C::Key);
        // An existing attribute keeps all its other fields. Its caption and description come
        // untrimmed from the cells.
        if (const PropertyPtr existing = list.Item(key)) {
            existing->setCaption(caption);
            existing->setDescription(cell(grid, row, C::Description));
            continue;
        }
        const PropertyPtr p = list.Add();
        p->setCaption(field(grid, row, C::Caption));
        p->setDescription(field(grid, row, C::Description));
        p->setKey(field(grid, row, C::Key));
        p->setExportXML(booleanField(grid, row, C::ExportXML, QStringLiteral("False")));
        p->setVisible(booleanField(grid, row, C::Visible, QStringLiteral("True")));
        p->setPropertyType(field(grid, row, C::PropertyType, QStringLiteral("Text")));
        p->setSelectItems(field(grid, row, C::SelectItems));
        p->setValue(field(grid, row, C::Value));
        p->setLocked(booleanField(grid, row, C::Locked, QStringLiteral("False")));
        p->setEssential(booleanField(grid, row, C::Essential, QStringLiteral("False")));
        // toShort yields 0 for text that is not a number or is out of qint16 range, for example
        // "40000".
        p->setLength(static_cast<qint16>(field(grid, row, C::Length, QStringLiteral("0")).toShort()));
        p->setDataType(field(grid, row, C::DataType));
        p->setSample(field(grid, row, C::Sample));
        p->setAllowCustomize(booleanField(grid, row, C::AllowCustomize, QStringLiteral("True")));
    }
}

void ApplyTemplateItems(Album& album, const QString& templateName, QAbstractItemModel& albumGrid,
                        QAbstractItemModel& photoGrid)
{
    album.setTemplateName(templateName);
    ApplyTemplateItems(album.propertyList().get(), album.photoList().get(), albumGrid, photoGrid);
}

void ApplyTemplateItems(PropertyList* albumAttributes, PhotoList* photos, QAbstractItemModel& albumGrid,
                        QAbstractItemModel& photoGrid)
{
    if (albumAttributes)
        ApplyItemGrid(*albumAttributes, albumGrid);
    // Without a photo definition list, the photos get nothing, but the album grid has already been
    // applied.
    if (!photos || !photos->PhotoPropertyList())
        return;
    const PropertyListPtr& definitions = photos->PhotoPropertyList();
    ApplyItemGrid(*definitions, photoGrid);
    // This runs after ApplyItemGrid, so definitions newly added from the photo grid also reach the
    // photos.
    for (const PropertyPtr& definition : *definitions) {
        for (const PhotoPtr& photo : *photos) {
            const PropertyListPtr& own = photo->propertyList();
            // A photo without its own list is skipped rather than given one.
            if (!own)
                continue;
            if (const PropertyPtr p = own->Item(definition->key())) {
                p->setCaption(definition->Caption());
                p->setDescription(definition->Description());
            } else {
                // A missing attribute is added as a Clone of the definition, made separately for
                // each photo.
                own->Add(definition->Clone());
            }
        }
    }
}
