#pragma once
// The rules of the main window that need no screen: the form each edition gives the menus and toolbar, the
// caption, the unsorted-box switch, the design measures of the panes and which folder the CSV items work on.
#include "platform/OutsidePrograms.h"

#include <QString>
#include <QStringList>

#include <optional>

// What an edition shows, hides, enables and names. An empty optional leaves that element as it is.
struct EditionForm {
    QString propEditCaption;           // mnuFilePropEdit
    QString propEditTooltip;           // toolbar button "FilePropEdit"
    bool inportVisible = true;         // mnuFileInport
    bool inportXmlVisible = true;      // mnuFileInportXml
    bool inportCsvVisible = true;      // mnuFileInportCsv
    bool exportVisible = true;         // mnuFileExport
    std::optional<bool> exportXmlVisible; // mnuFileExportXml
    std::optional<bool> exportCsvVisible; // mnuFileExportCsv and mnuFileExportCsvPlusJpg
    std::optional<bool> exportCsvEnabled;
    bool makeVisible = true;           // mnuMake
    bool toolCheckVisible = true;      // mnuToolCheck and the separator after it
    bool toolPropertyEditVisible = false; // mnuToolPropertyEdit
    bool receiveMailVisible = false;   // mnuToolReceiveMail and mnuMisousin
    bool checkExportButtonsVisible = true; // toolbar buttons "ToolCheck" and "FileExportXML"
    bool inportXmlEntryVisible = true; // entry "FileInportXml" of the button "FileInportAlbum"

    bool operator==(const EditionForm&) const = default;
};

// The form of the environment's "Edition" value ("工事" and "設計" the works editions, "一般" the general one,
// which the customer edition, an edition code beginning with "1", shows a little more of). Other values give
// nothing: the window stays as it is.
std::optional<EditionForm> EditionFormFor(const QString& edition, const QString& editionCode);

// A code that begins with "1" is the customer edition.
bool IsCustomerEdition(const QString& editionCode);

// What the caption is made of.
struct CaptionParts {
    QString title;           // the branding title
    QString version;         // "16.0.1"
    bool albumOpen = false;
    QString editionCode;
    int albumOpenMode = 0;
    QString workNameOrg;     // the album attribute "工事件名org"
    QString albumTitleName;  // the album file's name without extension
    QString standardName;    // the chosen standard's name
    QString templateName;    // the album's template name
};

// The main window's caption: title, " V", version, then " " and the album part: the works name and " - " in the
// customer edition with an album open, else "【テンプレート名】" (a template being opened as an album) or
// "【アルバム名】" followed by the album's title and " - "; then " " and the standard's name, or the template's
// when it has none; last "（発注者側）" for code "11" and "（請負者側）" for "12". With no album open and no album
// title (nothing named yet, or an open that failed) only the title and the version.
QString MainWindowCaption(const CaptionParts& parts);

// The setting "miseiri": "1" hides the unsorted box, anything else shows it.
bool UnsortedBoxHiddenBySetting(const QString& value);
// The setting's value for a shown or hidden box.
QString UnsortedBoxSetting(bool visible);
// The tooltip of the button "TmpVisible": what a click will do.
QString TmpVisibleTooltip(bool boxVisible);

// The object names of the modeless windows that work on the open album (the check, the master browser and editor,
// received mail, the print dialog, the backup window, the XMP drop window): every one of them closes with the album,
// once its close is agreed. In the order they are closed: the master editor, which may hold unsaved work and ask
// about it, first, so that its No leaves every window open.
QStringList AlbumToolWindowNames();
// The windows an import into the open album closes before it starts: those of AlbumToolWindowNames that show the
// album's data, which the import changes. The master editor and the master browser work on the masters, not on the
// album, and an import closes nothing of the album: they stay, the editor with its unsaved work, and nobody is asked.
QStringList ImportToolWindowNames();

// What the user is asked when a way that ends the album or the program is chosen in the middle of a long operation
// (an intake, an import, a check ...), which has to stop first: the operation as its progress window names it (empty:
// none named), then what follows its stop: the album's close (its file name), the program's end, or the way chosen.
enum class WorkStopThen { CloseAlbum, EndProgram, GoOn };
QString WorkStopQuestionText(const QString& operation, WorkStopThen then, const QString& albumFileName = QString());

// Design measures of the main window, in twips.
namespace MainWindowMeasure {
constexpr int UnsortedBoxWidth = 2625;
constexpr int SplitterWidth = 90;
constexpr int TreeWidth = 3975;
constexpr int MinPaneWidth = 1000;   // a splitter stops this far from the other splitter and the window's edges
constexpr int ToolBandMinHeight = 765;
constexpr int StatusBarHeight = 255;
} // namespace MainWindowMeasure

// The folder the CSV import and export work on: the tree's current folder unless it is empty or the unsorted box.
std::optional<QString> CsvTargetFolder(const QString& currentFolder);

// "Ostrabin が存在しません。" (platform/OutsidePrograms.h).
using platform::OutsideProgramMissingText;
