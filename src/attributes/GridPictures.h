#pragma once
// The pictures the grids and the attribute editors show, drawn for this program and installed in the program
// folder's "Images": the folder and small-photo marks of the photo list's first column, the reference-drawing
// mark and its "no drawing" counterpart, the two markers of an attribute (in the delivery data or not) and the
// pointer of the photo list's fill handle.
#include <QCursor>
#include <QPixmap>
#include <QSize>
#include <QString>

enum class GridPicture {
    Folder,
    SmallPhoto,
    DraftMark,
    NoDraft,
    ExportXML,
    IconDefault,
    FillCursor,
};

// The picture's file: the program folder's "Images/" and its name with ".svg".
QString GridPicturePath(GridPicture picture);
// The picture drawn `size` pixels large (for the screen's pixel ratio); a null pixmap when its file is missing or
// unreadable. Drawn once per size.
QPixmap LoadGridPicture(GridPicture picture, const QSize& size = QSize(16, 16));
// The pointer over the fill handle: the fill picture with its centre as the hot spot (the cross pointer when the
// picture is missing).
QCursor FillCursor();
