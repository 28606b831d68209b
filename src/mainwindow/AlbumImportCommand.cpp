/*
 * Imports another album file into the open album: the chosen file must exist and match the album's
 * edition, and AlbumImport then runs under a progress window whose stop is confirmed through that
 * window's state. Afterwards the panes are rebound if anything arrived, refused names are listed,
 * and the outcome picks the closing message, all texts coming from AlbumImportTexts.
 */
#include "mainwindow/AlbumImportCommand.h"

#include "album/Album.h"
#include "album/AlbumImport.h"
#include "album/AlbumSessionRules.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "photolist/PhotoArrivals.h"
#include "ui/FormHelpers.h"
#include "ui/frm_Progress.h"

namespace AlbumImportTexts {

QString DialogTitle()
{
    return QStringLiteral("アルバムのインポート");
}

QString CustomerOnlyText()
{
    return QStringLiteral("Halven用要領を利用しているため一般写真用要領のファイルは取込むことができません。");
}

QString CustomerFileText()
{
    return QStringLiteral("一般写真用要領を利用しているためHalven用要領のファイルは取込むことができません。");
}

QString FailureText(const QString& description)
{
    return QStringLiteral("アルバムIMPORTエラー（") + description + QStringLiteral("）");
}

QString FailedImportText(const QString& description, int photos)
{
    return FailureText(description) + QLatin1Char('\r') + QString::number(photos)
        + QStringLiteral("枚の写真を取り込みました。");
}

QString DoneText(const QString& albumName)
{
    return QStringLiteral("アルバム [") + albumName + QStringLiteral("] のデータをインポートしました。");
}

QString DoneTitle()
{
    return QStringLiteral("Import完了");
}

QString RefusedNamesText(const QStringList& names)
{
    // At most ten names are listed: with 13 refused, ten lines follow and then a count of the
    // remaining 3.
    constexpr int kShown = 10;
    QString text = QStringLiteral("次のファイル名は取り込めませんでした。");
    for (int i = 0; i < names.size() && i < kShown; ++i)
        text += QLatin1Char('\r') + (names[i].isEmpty() ? QStringLiteral("（名前なし）") : VisibleName(names[i]));
    if (names.size() > kShown)
        text += QStringLiteral("\rほか") + QString::number(names.size() - kShown) + QStringLiteral("件");
    return text;
}

} // namespace AlbumImportTexts

void ImportOtherAlbum(const AlbumImportCommandContext& context)
{
    using namespace AlbumImportTexts;
    // Without an album or its database, the command does nothing and shows no message.
    if (!context.album || !context.album->database())
        return;
    Album& album = *context.album;
    if (context.closeToolWindows)
        context.closeToolWindows();

    FileDialogRequest dialog;
    dialog.title = DialogTitle();
    dialog.filter = AlbumFileFilter(album.isGeneralAlbum());
    const QStringList chosen = messageSeam().openFiles(dialog);
    if (chosen.isEmpty())
        return; // cancelled
    // Only the first chosen file is used, trimmed of surrounding blanks before the existence test.
    const QString path = chosen.first().trimmed();
    if (!FileExists(path)) {
        MsgBox(FailureText(QStringLiteral("ファイルが見つかりません。")), MB::Exclamation);
        return;
    }
    // Editions must match both ways: a customer-edition album takes only customer files, and any
    // other album refuses them.
    const bool customerFile = IsCustomerTemplateAlbum(path);
    if (album.isCustomerEdition() && !customerFile) {
        MsgBox(CustomerOnlyText(), MB::Exclamation);
        return;
    }
    if (!album.isCustomerEdition() && customerFile) {
        MsgBox(CustomerFileText(), MB::Exclamation);
        return;
    }
    const AlbumHeader header = ReadAlbumHeader(path);

    AlbumImport::Result result;
    {
        frm_Progress progress(context.owner);
        progress.setWindowTitle(AlbumImport::CaptionText());
        progress.begin(AlbumImport::StartText(), 100);
        Hourglass wait;
        AlbumImport::Options options;
        // The import calls this before stopping, so a stop request goes through StopConfirmed on
        // the progress state.
        options.confirmStop = [&progress] { return StopConfirmed(progress.state()); };
        result = AlbumImport::ImportAlbum(album, path, header, progress.state(), options);
        progress.end();
    }
    // Rebinding follows any arrival, including a failed or stopped import that still added photos
    // or folders.
    if (result.photos > 0 || result.folders > 0) {
        if (context.rebindPanes)
            context.rebindPanes();
    }
    // Refused names are listed whatever the outcome, before the outcome's own message.
    if (!result.refused.isEmpty())
        MsgBox(RefusedNamesText(result.refused), MB::Exclamation);
    switch (result.outcome) {
    case AlbumImport::Outcome::Imported:
        MsgBox(DoneText(header.albumName), MB::Information, DoneTitle());
        break;
    case AlbumImport::Outcome::Failed:
        MsgBox(FailedImportText(result.error, result.photos), MB::Exclamation);
        break;
    case AlbumImport::Outcome::Refused: // the import has said why
    case AlbumImport::Outcome::Stopped: // the user knows
        break;
    }
}
