#pragma once
// The two lists every album print, preview, PDF, Word document and print job is drawn from: the print photo list
// (the photos of the chosen folders or of a selection, in print order, each followed by its reference drawings) and
// the page list cut from it by the album's print layout. One value holds both; the main window owns the shared one
// and hands it to the print windows, tests make their own. mdl_PrintSetting.h fills and paginates it.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// One entry of the print photo list: a photo, or a reference drawing of the photo before it.
struct PrintPhotoRecord {
    QString PhotoFileName;  // "P" + seven digits + extension; for a drawing the drawing's file name
    qint32 FolderNo = 0;    // the photo's folder (a drawing carries its photo's)
    bool PrintFlg = false;  // print flag (a drawing carries its photo's)
    bool NohinFlg = false;  // delivery flag (likewise)
    bool DigestFlg = false; // digest flag (likewise)
    bool NewPageFlg = false; // the photo begins a new page (a drawing carries it but never starts a page)
    bool DaihyoFlg = false; // representative photo; false for a drawing
    bool IsDraft = false;   // the entry is a reference drawing
};

// One page of the page list.
struct PrintPageRecord {
    // The page's number in its numbering run, from 1; restarts at 1 per folder when the layout asks for it (the
    // renderer turns it into the printed number).
    qint32 PageNumber = 0;
    // PhotoFileName of each cell, in cell order (the renderer maps the order to columns and rows).
    QStringList FileNames;
    // NohinFlg of each cell, parallel to FileNames.
    QList<bool> NohinFlags;
};

struct PrintData {
    // The photos and drawings of the print in print order; replaced by every fill.
    std::vector<PrintPhotoRecord> PrintPhotoList;
    // The pages cut from PrintPhotoList; rebuilt by every pagination.
    std::vector<PrintPageRecord> PrintPageList;
    // The photos placed on those pages (drawings in cells of their own not counted); set by every pagination.
    int PrintedPhotoCount = 0;
};
