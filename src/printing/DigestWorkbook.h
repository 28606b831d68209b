#pragma once
// The digest workbook (.xlsx), written with libxlsxwriter: the sheets "表紙" (the cover values in C1, I13 and P48),
// "目次" (a line per entry in D and L from row 6 on) and "写真" (per entry a text block and its picture at the places
// of DigestLayout). The library opens no template, so the sheets are built here; a text block is a merged, wrapped,
// borderless range of cells at its place, as the library has no text boxes. Pictures go in as JPEG copies of about
// 200 dpi of their box, fitted into 11 × 9 cm with their proportions kept. The file is replaced only by a complete
// workbook: it is written elsewhere and then put in place whole.
//
// Every sheet prints on A4 with margins, one page wide: the cover upright on one page (its title and values in merged
// ranges wide enough for them), the contents upright with each entry's text and page number side by side, the photos
// in landscape with a page of the sheet on a sheet of paper and their texts printed at 9 points or more; each has its
// print area. Texts are set in the Japanese face the prints use (not the library's default
// face, which has no Japanese), so that a spreadsheet program shows them in a Japanese face. The workbook's default
// face, by whose digits the programs count the columns' widths, is a Japanese face the set-up installs, so that the
// programs give the columns the same widths; the photo sheet's rows have their height set.
#include <QByteArray>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

struct DigestWorkbookEntry {
    // The contents text of the entry (Mokuji).
    QString contents;
    bool newPage = false;
    // The picture file; "" for none.
    QString pictureFile;
    // The text block: the entry number, then caption ":" value per chosen attribute, each line ended by a line feed.
    QString text;
};

struct DigestWorkbookData {
    // The cover values in C1, I13 and P48 (at most three; fewer leave the cells empty).
    QStringList cover;
    // A general album has no title in A1.
    bool generalAlbum = false;
    QList<DigestWorkbookEntry> entries;
};

// The title in A1 of the cover (empty for a general album).
inline const QString kDigestCoverTitle = QStringLiteral("工事写真　ダイジェスト版");
// The resolution the pictures are copied at, in dots per inch of their box.
inline constexpr double kDigestPictureDpi = 200;

// A picture as the workbook holds it: the JPEG, its pixel size and its size on the sheet in points.
struct DigestPicture {
    QByteArray jpeg;
    QSize pixels;
    QSizeF points;
    QString problem; // why there is no picture (ReadOutputPicture; "" when it reads but makes none)
};
// The picture of `file` fitted into 11 × 9 cm (orientation applied) and encoded at kDigestPictureDpi; an empty
// JPEG when the file cannot be put out as it is (ReadOutputPicture: not read, damaged anywhere, or damage met while
// decoding, with its reason).
DigestPicture MakeDigestPicture(const QString& file);

// Told while the workbook is made how many of its pictures are made of how many (the pictures are most of its
// time), at least every kDigestGoOnMsecs and before each picture is placed; false stops the making there.
using DigestGoOn = std::function<bool(int made, int total)>;
inline constexpr int kDigestGoOnMsecs = 50;

// Writes the workbook to `path`; false with `errorText` set when it cannot be made (a picture that cannot be read
// names its file; a work file in the temporary folder that cannot be written names that file with the reason, a
// temporary folder without room said as such; a workbook that cannot be made whole or written names `path` with the
// reason), and then `path` is left as it was. Stopped by `goOn` (may be empty): false with `errorText` empty, and
// `path` left as it was. What a killed digest left beside `path` (its marked new file) goes first.
bool WriteDigestWorkbook(const QString& path, const DigestWorkbookData& data, QString* errorText,
                         const DigestGoOn& goOn = {});
