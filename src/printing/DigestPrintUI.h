#pragma once
// The window "ダイジェスト版作成": the album's digest entries in a grid (title, folder path, contents text, new-page
// mark, photo number) that the user orders with "↑" and "↓" and edits, the attributes to print chosen in the
// chooser, and "ダイジェスト版作成", which writes the digest workbook (mdl_DigestPrint). Closing writes the grid back
// to the digest table, every row by its own photo number in one transaction.
#include "album/PropertyList.h"

#include <QDialog>

#include <memory>

class Album;
class CellGrid;
class ProgressSink;
class PropertyListBoxCtl;
class QLabel;
class QPushButton;

class DigestPrintUI : public QDialog {
    Q_OBJECT
public:
    // Grid columns.
    enum Column : int { ColTitle = 1, ColFolder = 2, ColMokuji = 3, ColNewPage = 4, ColPhotoNo = 5 };

    explicit DigestPrintUI(QWidget* parent = nullptr);
    ~DigestPrintUI() override;

    // Keeps the album (not owned) and fills the grid from its digest; the print kind is not used.
    void setAlbum(Album* album, qint16 printKind = 0);
    // Offers the album's photo attributes in the chooser with the album print's choice, "写真タイトル" ticked when
    // that choice ticks none.
    void setPhotoPropertyList(PropertyListPtr list);

    // Fills the grid from the digest table in digest order; an entry whose photo row is gone stays an empty row.
    void GetDigestDataInSpread();
    // Writes the grid back: row i gets POrder i, its contents text and its new-page mark, by the row's own photo
    // number, all rows in one transaction. False after "SaveDigestData" and the reason (nothing written then).
    bool SaveDigestData();
    // Moves the active row one up (1) or down (2); nothing at the first or last filled row. The active column stays.
    void SwapDigestSpreadRow(int direction);
    // "ダイジェスト版作成": saves, asks for the file (".xlsx" appended when missing), writes the workbook in the
    // progress window, which shows each picture made and stops it (中止, or a way out of the main window), and says
    // how it went.
    void MakeDigest();
    // The keys of the attributes chosen for the text blocks, in chooser order.
    QStringList ChosenKeys() const;

    // The progress window the making is shown in (not owned); nullptr: the program's progress window.
    void setProgressSink(ProgressSink* sink) { m_progressSink = sink; }
    // The photo number held by each grid row, in grid order.
    const QList<qint32>& RowPhotoNumbers() const { return m_rowPhotoNo; }

    CellGrid* Digest_Spread = nullptr;
    QPushButton* cmdUp = nullptr;
    QPushButton* cmdDown = nullptr;
    QLabel* lblProperty = nullptr;
    PropertyListBoxCtl* ocxPhotoPropertyList = nullptr;
    QPushButton* print_daigest = nullptr;
    QPushButton* cmdClose = nullptr;

    // Unloading always writes the grid back.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void swapRows(int a, int b);

    Album* m_album = nullptr;
    QList<qint32> m_rowPhotoNo; // the digest entry of each grid row, moved with its row
    ProgressSink* m_progressSink = nullptr;
};
