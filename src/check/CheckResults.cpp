/*
 * Collects data-check findings as seven-cell rows, signalling each append and each clear so the
 * window can follow, and writes them out as a code page 932 CSV file. PutError and PutError2 add
 * photo rows that carry a row key; FillCheckSpr adds index rows without one. CheckResultsCsv
 * builds the text and notes cells that cannot be encoded whole, Spr2CSV encodes and writes it in
 * one step, and OutputCheckResults wraps that with the success or failure message.
 */
#include "check/CheckResults.h"

#include "album/Property.h"
#include "common/Cp932Losses.h"
#include "common/CsvText.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

CheckResults::CheckResults(QObject* parent) : QObject(parent) {}

const QStringList& CheckResults::Headers()
{
    // Built once on the first call; the returned reference stays valid for the program's life.
    static const QStringList headers = {
        QStringLiteral("対象"), QStringLiteral("写真タイトル"), QStringLiteral("ファイル名"), QStringLiteral("項目名"),
        QStringLiteral("列"),   QStringLiteral("行"),           QStringLiteral("エラー内容"),
    };
    return headers;
}

void CheckResults::clear()
{
    m_rows.clear();
    emit cleared();
}

void CheckResults::append(CheckResultRow row)
{
    m_rows.append(std::move(row));
    // The count after appending is the new row's 1-based grid number, so the first append emits 1.
    emit rowAdded(count());
}

void CheckResults::PutError(int checkType, const Property& property, const QString& photoFileName,
                            const QString& photoTitle, const QString& message)
{
    Q_UNUSED(checkType) // only photo rows are written here
    CheckResultRow row;
    // The check type is not stored; the two middle columns stay empty for photo rows.
    row.cells = {kCheckPhotoRowKind, photoTitle, photoFileName, property.Caption(), QString(), QString(), message};
    row.rowKey = property.key();
    append(std::move(row));
}

void CheckResults::PutError2(const QString& checkType, const QString& photoFileName, const QString& photoTitle,
                             const QString& itemName, const QString& message)
{
    Q_UNUSED(checkType)
    CheckResultRow row;
    row.cells = {kCheckPhotoRowKind, photoTitle, photoFileName, itemName, QString(), QString(), message};
    // The free item name doubles as the row key.
    row.rowKey = itemName;
    append(std::move(row));
}

void CheckResults::FillCheckSpr(const QString& documentName, const QString& second, const QString& itemName,
                                int ordinal, int kind, const QString& message)
{
    CheckResultRow row;
    // Index rows get no row key; the ordinal and kind go in as decimal text and the last column
    // stays empty.
    row.cells = {documentName, second, itemName, QString::number(ordinal), QString::number(kind), message, QString()};
    append(std::move(row));
}

QString CheckResultsCsv(const QString& albumName, const CheckResults& results, Cp932Losses* losses)
{
    QStringList lines;
    lines << QStringLiteral("データチェック結果") << CsvField(albumName);
    if (losses)
        losses->note(QStringLiteral("アルバム名"), albumName);
    const QStringList& headers = CheckResults::Headers();
    QStringList header;
    for (const QString& h : headers)
        header << CsvField(header.isEmpty() ? TrimSpaces(h) : h);
    lines << header.join(QLatin1Char(','));
    for (int r = 0; r < results.count(); ++r) {
        QStringList fields;
        for (const QString& cell : results.rows().at(r).cells) {
            // Trimmed before noting and quoting, so the loss note and the file see the same text.
            const QString text = TrimSpaces(cell);
            if (losses)
                losses->note(QStringLiteral("%1行目 ").arg(r + 1) + headers.value(fields.size()), text);
            fields << CsvField(text);
        }
        lines << fields.join(QLatin1Char(','));
    }
    return platform::joinCrLf(lines);
}

bool Spr2CSV(const QString& path, const QString& albumName, const CheckResults& results, QString* errorText,
             Cp932Losses* losses)
{
    // The whole text is built and encoded before the write begins.
    return platform::writeOutputFileAtomic(path, platform::toCp932(CheckResultsCsv(albumName, results, losses)),
                                           errorText);
}

bool OutputCheckResults(const QString& path, const QString& albumName, const CheckResults& results)
{
    QString error;
    Cp932Losses losses;
    if (!Spr2CSV(path, albumName, results, &error, &losses)) {
        // On failure no success message is shown and false is returned.
        MsgBox(platform::failureNamingFile(path, error) + QStringLiteral(" 75 (Spr2CSV)"));
        return false;
    }
    // The box turns to an exclamation when any loss was noted.
    MsgBox(losses.appendedTo(QStringLiteral("チェック結果表を出力しました。"), path),
           MB::OKOnly | (losses.isEmpty() ? MB::Information : MB::Exclamation),
           QStringLiteral("チェック結果表　出力完了"));
    return true;
}
