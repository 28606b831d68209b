#pragma once
// The window "一覧表印刷設定": the photo list of an album (printed, or written as a CSV file) with the attributes
// the user picks, and the album information sheet. The main window uses it in two ways: for the photo list it sets
// TargetFolder (the folder tree's current key, "" when none), calls Album with kind 0 and shows it modally; for the
// album information it calls Album with kind 1 and AlbumPrint without showing it. Its rules live in PhotoListPrint;
// the tables are printed through the page model (common/PageTable.h) and a print sink.
#include "album/PropertyList.h"

#include <QDialog>

#include <memory>

class Album;
class PageDocument;
class PdfStandIn;
class PrintSink;
class PropertyListBoxCtl;
class QButtonGroup;
class QGroupBox;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QWidget;

class PhotoPrintSettingUI : public QDialog {
    Q_OBJECT
public:
    explicit PhotoPrintSettingUI(QWidget* parent = nullptr);
    ~PhotoPrintSettingUI() override;

    // Keeps the album (not owned). Kind 0, the photo list: the album's photo attributes offered in the chooser with
    // the layout's choice for the list (every visible attribute ticked when that choice ticks none), the list
    // margins on the printer. Any other kind, the album information: the information margins on the printer. Then
    // "印刷" and "ファイル出力" are enabled when a photo is in scope.
    void setAlbum(Album* album, qint16 printKind);
    Album* album() const { return m_album; }
    // The target folder: a key is shown and option 0 chosen; "" leaves only the whole album, hides the folder frame
    // and shortens the window by its height.
    void setTargetFolder(const QString& folderKey);
    const QString& TargetFolder() const { return m_targetFolder; }
    // The attribute list offered in the chooser.
    void setPhotoPropertyList(PropertyListPtr list);
    // The album information sheet: print dialog, the sheet built and printed whole, then the information margins
    // stored. A cancelled print dialog prints nothing and stores nothing. Without a printer queue the PDF output
    // stands in: the save dialog of the PDF file takes the print dialog's place.
    void AlbumPrint();

    // "印刷": the title ticked, print dialog, the list built and the chosen pages printed, then the list margins and
    // the choice stored. The window stays open. Without a printer queue all pages go to the PDF file the user names.
    void PrintList();
    // "ファイル出力": the save dialog, then the CSV written.
    void OutputFile();
    // "プリンタ設定": the page setup of the printer.
    void PageSetting();
    // Writes the photo-list CSV of the photos in scope to `path` (CP932, or UTF-8 with a byte-order mark when a value
    // has no CP932 form; the old file is kept on failure); false after its message.
    bool WriteListCsv(const QString& path);

    // The option chosen (PhotoListPrint::TargetOption).
    int TargetOption() const;
    void setTargetOption(int option);
    // The printer the prints go to and whose margins are stored.
    QPrinter* printer() const { return m_printer.get(); }
    // Where prints go (not owned); nullptr: the window's printer.
    void setPrintSink(PrintSink* sink) { m_printSink = sink; }

    QGroupBox* frmFolder = nullptr;
    QPlainTextEdit* txtFolder = nullptr;
    QGroupBox* ocxSelectFrame = nullptr;
    QButtonGroup* optPrintSelect = nullptr;
    QGroupBox* Frame1 = nullptr;
    PropertyListBoxCtl* ocxPhotoPropertyList = nullptr;
    QPushButton* ocxCommandPageSetting = nullptr;
    QPushButton* ocxCommandFile = nullptr;
    QPushButton* ocxCommandOK = nullptr;
    QPushButton* ocxCommandCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Enables "印刷" and "ファイル出力" when a photo is in scope.
    void updateButtons();
    // Prints pages `first` to `last` (from 1) as the document `title` (the PDF's title, the job's name in the
    // printer's queue) and puts a PDF file printed in place of a printer where it belongs; false after the failure
    // message.
    bool print(const PageDocument& document, int first, int last, PdfStandIn& pdf, const QString& title);
    QString albumName() const;
    void storeMarginsFromPrinter(float& top, float& left, float& bottom, float& right);
    void setPrinterMargins(float top, float left, float bottom, float right);
    void markChanged();

    Album* m_album = nullptr;
    qint16 m_printKind = 0;
    QString m_targetFolder;
    std::unique_ptr<QPrinter> m_printer;
    PrintSink* m_printSink = nullptr;
    int m_fixedHeight = 0;
};
