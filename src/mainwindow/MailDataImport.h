#pragma once
// The import of mail data ("メールﾃﾞｰﾀ..."): the photos of a received mail's listing (PHOTO.HTML, read by the album
// listing reader) become new photos of the open album, in a new top-level box "インポートHTMLフォルダ"(n) and in the
// listing's order. Each takes the listing's values of the attributes the album's photos have. The photo files are
// copied from the listing's folder. The customer edition also copies the drawing files the listing names and gives
// the photo the further drawing items it needs. The other editions take the drawing items as plain values, with no
// drawing file and no drawing row. No widgets: the command hands in the progress window.
//
// Each photo is taken in whole or not at all (photolist/OutsidePhoto.h). Names of files in the listing are followed
// only when they are bare file names inside the listing's folder with a plain extension; a photo whose names are not,
// whose file is missing or whose type the album does not take is reported once at the end and skipped.
#include "mainwindow/TreeImports.h"

#include <QString>
#include <QStringList>

class AlbumListing;
class ProgressSink;

// The box's name for number n: "インポートHTMLフォルダ" and n, without a number for 0.
QString MailImportFolderName(int n);

// How an import ended.
struct MailImportOutcome {
    bool completed = false; // every photo of the listing was handled (taken or reported)
    bool stopped = false;   // the user stopped it; the photos taken until then stay
    int imported = 0;       // photos taken in
    QStringList refused;    // photos reported and skipped
    QString folder;         // the new box's name ("" when none was made)
};

// The photos of `mail` (a listing as its reader holds it) into the album of `context`. `folder` is the
// listing's folder, ending with a separator. `progress` shows "n枚中 i枚目の写真をインポート中･･･" and can stop the
// import. In the customer edition a missing photo or drawing file ends it before anything is made, with
// "アルバムIMPORTエラー（ファイルが存在しません。）" and the path. A failed row or box write ends it after its message
// (the photos taken before stay, each whole).
MailImportOutcome ImportMailPhotos(const TreeImportContext& context, const AlbumListing& mail, const QString& folder,
                                   ProgressState& progress);

// The command after the file choice: `path` is the chosen PHOTO.HTML. A listing the reader refuses ends the command
// after the reader's message, before the window opens; otherwise the window is shown while ImportMailPhotos runs.
MailImportOutcome ImportMailDataFile(const TreeImportContext& context, const QString& path, ProgressSink& window);

// The message of a file the customer edition finds missing.
QString MissingMailFileText(const QString& path);
