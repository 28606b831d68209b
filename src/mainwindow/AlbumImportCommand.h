#pragma once
// "ほかのｱﾙﾊﾞﾑ..." of the main window: the user chooses an album file of the open album's kind, the edition's standard
// is checked, and the album is imported (album/AlbumImport.h) under a progress window that can be stopped. The
// panes are bound again to the album when anything was taken in; a failure is reported once, an album the import
// refused only by the import's own message.
#include <QString>
#include <QStringList>

#include <functional>

class Album;
class QWidget;

struct AlbumImportCommandContext {
    Album* album = nullptr;                 // the open album
    QWidget* owner = nullptr;               // the owner of the progress window
    std::function<void()> closeToolWindows; // the tool windows that hold album data go first
    std::function<void()> rebindPanes;      // the panes show the album again
};

// Command_FileInportAlbum.
void ImportOtherAlbum(const AlbumImportCommandContext& context);

namespace AlbumImportTexts {
QString DialogTitle();                         // "アルバムのインポート"
QString CustomerOnlyText();                    // the customer edition refuses an album of another standard
QString CustomerFileText();                    // the other editions refuse an album of the customer's standard
QString FailureText(const QString& description); // "アルバムIMPORTエラー（" + description + "）"
// A failed import's message: FailureText, then on a line of its own how many photos were taken in before it.
QString FailedImportText(const QString& description, int photos);
QString DoneText(const QString& albumName);    // "アルバム [" + name + "] のデータをインポートしました。"
QString DoneTitle();                           // "Import完了"
// The names of the other album that were not followed: the first ten, then how many more.
QString RefusedNamesText(const QStringList& names);
} // namespace AlbumImportTexts
