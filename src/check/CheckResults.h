#pragma once
// The findings of a data check: the rows of the result grid, in the order they were found, with the attribute
// each photo row points at. Two row layouts share the seven columns "対象", "写真タイトル", "ファイル名", "項目名",
// "列", "行", "エラー内容": a photo row (kind "写真情報", title, file name, item, two empty columns, message) and an
// index row (document name, empty, item, ordinal, kind, message, empty). The check window shows the rows as they
// come; the CSV file and the print take them from here.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class Cp932Losses;
class Property;

// The kind text of photo rows of the results.
inline const QString kCheckPhotoRowKind = QStringLiteral("写真情報");
// The check type of photo rows.
constexpr int kPhotoCheckType = 2;

struct CheckResultRow {
    static constexpr int kColumns = 7;
    std::array<QString, kColumns> cells;
    // Photo rows: the key of the attribute the finding is about, or the free item name.
    QString rowKey;

    // The text of grid column `col` (1 to 7).
    const QString& cell(int col) const { return cells.at(size_t(col - 1)); }
    bool isPhotoRow() const { return cells[0] == kCheckPhotoRowKind; }
};

class CheckResults : public QObject {
    Q_OBJECT
public:
    explicit CheckResults(QObject* parent = nullptr);

    // The seven column headers.
    static const QStringList& Headers();

    // The number of findings.
    int count() const { return int(m_rows.size()); }
    // Row `gridRow` (from 1, as the grid numbers them).
    const CheckResultRow& row(int gridRow) const { return m_rows.at(gridRow - 1); }
    const QList<CheckResultRow>& rows() const { return m_rows; }
    void clear();

    // PutError: a photo row about the attribute: its caption as the item, its key for the jump.
    void PutError(int checkType, const Property& property, const QString& photoFileName, const QString& photoTitle,
                  const QString& message);
    // PutError2: a photo row about a free item ("画素数", "Exifチェック" ...), which is also the row's key.
    void PutError2(const QString& checkType, const QString& photoFileName, const QString& photoTitle,
                   const QString& itemName, const QString& message);
    // FillCheckSpr: an index row: the document name, the second column's text, the item, its ordinal in the walk,
    // the number the index-data editor takes (4) and the message.
    void FillCheckSpr(const QString& documentName, const QString& second, const QString& itemName, int ordinal,
                      int kind, const QString& message);

signals:
    // A row was appended at `gridRow`.
    void rowAdded(int gridRow);
    // Every row was removed.
    void cleared();

private:
    void append(CheckResultRow row);

    QList<CheckResultRow> m_rows;
};

// The text of the results file: "データチェック結果", the album name, the header line and one line per row, every
// line ended by CR LF; the cells trimmed of half-width blanks (the first header too) and quoted where needed. The
// album name ("アルバム名") and every cell that code page 932 cannot hold whole are noted in `losses` (when given),
// a cell by its grid row and header ("3行目 エラー内容").
QString CheckResultsCsv(const QString& albumName, const CheckResults& results, Cp932Losses* losses = nullptr);
// Spr2CSV: writes that text in code page 932, replacing the file only by the complete new one. False with the
// reason in `errorText` when it cannot be written (the old file stays).
bool Spr2CSV(const QString& path, const QString& albumName, const CheckResults& results, QString* errorText,
             Cp932Losses* losses = nullptr);
// The file output of the check window once its path is chosen: Spr2CSV, then "チェック結果表を出力しました。" (titled
// "チェック結果表　出力完了") with the values written with a "?" named after it; when the file cannot be written,
// the reason and " 75 (Spr2CSV)" instead. True when written.
bool OutputCheckResults(const QString& path, const QString& albumName, const CheckResults& results);
