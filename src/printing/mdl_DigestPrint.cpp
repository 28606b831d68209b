/*
 * Builds the album's digest workbook. GetDigestDataForXLS walks the digest rows and looks up each
 * row's photo file name through the page data reader. MakeDigestXLS combines those entries with
 * the cover values and a numbered text block per entry into DigestWorkbookData. It then hands the
 * data to WriteDigestWorkbook with the goOn callback, which moves the progress bar and checks for
 * a stop request between steps. Read and write failures end in an exclamation box and false, while
 * a stop ends in false without one.
 */
#include "printing/mdl_DigestPrint.h"

#include "album/Album.h"
#include "album/AlbumDatabaseDrafts.h"
#include "common/DiagnosticLog.h"
#include "common/MessageSeam.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "printing/AlbumPageDataReader.h"
#include "printing/DigestWorkbook.h"

#include <algorithm>

namespace mdl_DigestPrint {

bool GetDigestDataForXLS(SqlDatabase& db, PageDataReader& reader, QList<DigestPhoto>& photos)
{
    // The list is cleared here and again in the catch, so a failed read never leaves a partial
    // list to the caller.
    photos.clear();
    try {
        for (const DigestRow& row : DigestRows(db)) {
            const std::optional<QHash<QString, QString>> columns = reader.PhotoColumns(row.PhotoNo);
            // A missing photo row throws, and the catch below ends the whole read rather than
            // skipping that entry.
            if (!columns)
                throw AppError(3021, QStringLiteral("写真番号 %1 の写真がアルバムにありません。").arg(row.PhotoNo));
            // The new-page flag is kept as the text of its number: -1 becomes "-1", which
            // MakeDigestXLS reads as a new page, while 0 becomes "0".
            photos.append({row.PhotoNo, row.Mokuji, QString::number(row.NewPageFlg),
                           columns->value(QStringLiteral("PhotoFileName"))});
        }
        return true;
    } catch (const AppError& e) {
        photos.clear();
        MsgBox(QStringLiteral("GetDigestDataForXLS") + e.description(), MB::OKOnly | MB::Exclamation);
        return false;
    }
}

QStringList CoverValues(const PropertyList& albumAttributes)
{
    static const QStringList keys = {QStringLiteral("工事番号"), QStringLiteral("工事名称"),
                                     QStringLiteral("請負者名")};
    QStringList values;
    for (const PropertyPtr& p : albumAttributes) {
        // Matches are taken in the album list's order and capped at three. A key that occurs twice
        // counts twice, and any match after the third is dropped.
        if (keys.contains(p->key()) && values.size() < 3)
            values << p->text();
    }
    return values;
}

QString EntryText(int number, const Photo* photo, const QStringList& chosenKeys)
{
    // The number line is always present. For number 3 with keys A and B, where the photo has only
    // A, the result is "3\n", then A's caption, ":", A's value and "\n".
    QString text = QString::number(number) + QLatin1Char('\n');
    if (!photo || !photo->propertyList())
        return text;
    for (const QString& key : chosenKeys) {
        // A key the photo lacks gives a null property and adds no line.
        if (const PropertyPtr p = photo->propertyList()->Item(key))
            text += p->Caption() + QLatin1Char(':') + p->text() + QLatin1Char('\n');
    }
    return text;
}

namespace {

// The copy window for the length of a scope.
} // namespace

bool MakeDigestXLS(Album& album, const QString& path, const QStringList& chosenKeys, ProgressState* progress)
{
    // An album without a database gives false before anything is shown or logged.
    if (!album.database())
        return false;
    // Each picture made is a step of the bar; the window works and a stop is asked for between them.
    const auto goOn = [progress](int made, int total) {
        if (!progress)
            return true;
        // The maximum is at least 1, so goOn(0, 1) shows an empty bar instead of a range with zero
        // length.
        progress->setMaximum(std::max(1, total));
        progress->setValue(made);
        progress->keepGoing();
        // A confirmed stop makes goOn false, and each caller of goOn then ends the making.
        return !StopConfirmed(*progress);
    };
    if (progress) {
        progress->setOperation(kDigestProgressText);
        progress->setItem(QString());
    }
    // A stop requested before this point ends the making before the database is read.
    if (!goOn(0, 1))
        return false;
    WriteDiagnosticLog(QStringLiteral(", ダイジェスト版作成開始"));
    WriteDiagnosticLog(QStringLiteral(", ダイジェスト版ファイル：") + path);
    DigestWorkbookData data;
    data.cover = CoverValues(*album.propertyList());
    data.generalAlbum = album.isGeneralAlbum();
    AlbumPageDataReader reader(*album.database());
    QList<DigestPhoto> photos;
    const bool read = GetDigestDataForXLS(*album.database(), reader, photos);
    WriteDiagnosticLog(QStringLiteral(", ダイジェストデータの構築：結果=") + QLatin1String(read ? "True" : "False"));
    if (!read)
        return false;
    int number = 0;
    for (const DigestPhoto& d : photos) {
        DigestWorkbookEntry entry;
        entry.contents = d.Mokuji;
        // Only the text "-1" marks a new page; every other flag text gives false.
        entry.newPage = d.NewPageFlg == u"-1";
        const PhotoPtr photo =
            d.PhotoFileName.isEmpty() ? nullptr : album.photoList()->Item(StripExtension(d.PhotoFileName));
        if (photo)
            entry.pictureFile = photo->PhotoFullPath();
        // Numbering starts at 1 and follows the entry order, including entries without a photo.
        entry.text = EntryText(++number, photo.get(), chosenKeys);
        data.entries << entry;
    }
    // A second stop check comes after the entries are built and before the workbook is written.
    if (!goOn(0, 1))
        return false;
    WriteDiagnosticLog(QStringLiteral(", エクセルファイルの生成"));
    QString reason;
    // The same goOn is handed to the writer, which reports each picture made through it.
    const bool made = WriteDigestWorkbook(path, data, &reason, goOn);
    WriteDiagnosticLog(QStringLiteral(", エクセルファイルの生成：結果=") + QLatin1String(made ? "True" : "False"));
    // Stopped, it says nothing here: the caller says it was stopped.
    if (!made && !reason.isEmpty())
        MsgBox(reason, MB::OKOnly | MB::Exclamation, QStringLiteral("CreateXLS"));
    return made;
}

} // namespace mdl_DigestPrint
