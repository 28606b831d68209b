#pragma once
// Where a new album file goes: the user picks a folder and types a name (or picks an existing album); the album
// extension is added, a name already taken is refused, and the folder is remembered as the album folder setting.
#include <QString>

#include <optional>

// An accepted place for a new album.
struct NewAlbumPathChoice {
    // The album file with its extension (".qma", or ".qmb" for a general album): the album session's new album file.
    QString albumFilePath;
    // The chosen file name without folder and extension (the session's album title).
    QString titleName;
    // The path as the dialog returned it (NewAlbumRequest).
    QString request;
};

class AlbumSession;

// The dialog's title for an ordinary new album and for a caller's own request (customer edition).
inline const QString kNewAlbumTitle = QStringLiteral("【新規アルバム作成】アルバム名を入力してください。");
inline const QString kNewAlbumRequestTitle = QStringLiteral(
    "アルバムを選択してください。新しいアルバムを作成する場合は、ファイル名（「工事件名＋請負者名」）を入力して下さい");
// The refusal of a name that is already taken.
inline const QString kAlbumExistsText = QStringLiteral(
    "指定されたアルバムは既に作成されています。\r別フォルダを指定するか別のアルバム名を設定してください。");

// Asks for the new album's file. `generalAlbum` selects ".qmb" over ".qma"; an empty `request` is an ordinary new
// album (an existing file is refused), a non-empty one changes the title and accepts an existing file.
// Nothing when cancelled or refused. Changes no process-wide state but the album folder setting (setting 6),
// which is saved at once; the caller applies the choice (ApplyNewAlbumPath).
std::optional<NewAlbumPathChoice> SelectNewAlbumPath(bool generalAlbum, const QString& request);

// The dialog alone: the path chosen, or "" when cancelled. Stores the chosen folder as setting 6 and saves the
// settings (the registry warning on failure).
QString ShowNewAlbumDialog(bool generalAlbum, const QString& request);

// The folder the dialog opens in: setting 6 when it exists, else the documents folder when it exists, else the
// user's home.
QString NewAlbumInitialFolder();

// Gives the album session the accepted choice: its new album file and album title.
void ApplyNewAlbumPath(const NewAlbumPathChoice& choice, AlbumSession& session);
