#pragma once
// An album's files folder ("<album>.Files"), opened once and held: the one way to the album's files. The folder is
// opened without following a link at its name (a files folder that is a link is never taken for the album's), and
// every file or folder of the album is opened beneath that descriptor by its name inside the folder
// (platform/BeneathOpen.h): a link that stays inside the folder is followed, one that leads out of it is refused
// whatever folder on the way it stands at, and a folder exchanged for a link after the open - `Photo` for a link to
// elsewhere, or the files folder itself renamed away and replaced - leads nowhere outside.
//
// The album session holds its album's handle from the open to the close (AlbumSession::files()) and so makes it
// the handle of every file below that folder: a reader handed a stored path of the album (a photo, a thumbnail, a
// drawing) finds the held handle (AlbumFiles::of) and opens only the name inside it. A file of an album no session
// holds (a copy's source, an album being imported, a template) is opened beneath a handle of its files folder made
// for it (the folder above the file's own), the same way. A test seam records every name a handle resolves.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
struct FileWriteFailure;
enum class CopyDurability;

namespace platform {
enum class OutsideFileRefusal;
}

class AlbumFiles {
public:
    // Opens the files folder `folder` (not held by anyone else: the caller keeps the handle). Null when the folder
    // cannot be opened, with the error number in `error`: ELOOP for a link at its name, ENOTDIR for no folder,
    // ENOENT for nothing there.
    static std::shared_ptr<const AlbumFiles> open(const QString& folder, int* error = nullptr);
    // The same, and the handle is the album's while the caller keeps it: every file below `folder` is then opened
    // beneath it (of). The album session holds its album's so.
    static std::shared_ptr<const AlbumFiles> hold(const QString& folder, int* error = nullptr);
    // The handle of the album file `path`: the held handle whose folder holds it, else one opened for the folder
    // above the file's own folder ("<files>/Photo/<name>"). Null with the error number in `error` when that folder
    // cannot be opened (ELOOP when it is a link).
    static std::shared_ptr<const AlbumFiles> of(const QString& path, int* error = nullptr);
    // The handle of the files folder `folder` itself: the held one when an album holds it, else one opened for it.
    static std::shared_ptr<const AlbumFiles> ofFolder(const QString& folder, int* error = nullptr);
    // The held handle whose folder holds `path` (null when none).
    static std::shared_ptr<const AlbumFiles> heldFor(const QString& path);
    // The album file at `path` as a handle and the name inside its folder: the held handle whose folder holds it,
    // else one opened for the folder above the file's own (of). No handle, with the error number in `error`, when
    // that folder cannot be opened.
    struct Located {
        std::shared_ptr<const AlbumFiles> files;
        QString name;
    };
    static Located locate(const QString& path, int* error = nullptr);

    ~AlbumFiles();
    AlbumFiles(const AlbumFiles&) = delete;
    AlbumFiles& operator=(const AlbumFiles&) = delete;

    // The folder's path as it was opened (absolute, "/" separators).
    const QString& folder() const { return m_folder; }
    // The open folder's descriptor (valid while the handle lives).
    int descriptor() const { return m_fd; }
    // The name of `path` inside the folder ("" for the folder itself), by the path as written (after "\" became
    // "/") or as the folder resolved when it was opened; nothing when the path does not lie in the folder.
    std::optional<QString> nameOf(const QString& path) const;
    // The path of the name `name` inside the folder (for messages and for the names of copies).
    QString pathOf(const QString& name) const;

    // Opens `name` beneath the folder with the open flags `flags`. The descriptor, or -1 with the error number in
    // `error` (ELOOP: it leads out of the folder).
    int openBeneath(const QString& name, int flags, int* error = nullptr) const;
    // The outside files' gate beneath the folder: `name` opened read-only without waiting, kept only when it is a
    // regular file (platform::keepRegularFile). -1 otherwise with the gate's reason in `refusal`, the error number
    // in `error` (ELOOP: it leads out of the folder, or is a link that leads to nothing; EISDIR, ENODEV: no regular
    // file) and what stands there in
    // `mode` (its kind, 0 when unknown).
    int openRegularFile(const QString& name, platform::OutsideFileRefusal* refusal = nullptr, int* error = nullptr,
                        qint64* size = nullptr, unsigned* mode = nullptr) const;
    // Whether `name` names a folder beneath the folder (reached without leaving it).
    bool isFolder(const QString& name) const;
    // Removes the file (or the link itself, never what it leads to) at `name` beneath the folder, its own folder
    // reached without leaving the folder. True when it was removed; false with the error number in `error` (ELOOP:
    // its folder lies outside, EISDIR: a folder stands there).
    bool remove(const QString& name, int* error = nullptr) const;
    // The name inside the folder of what `name` names there, each name on its way as written or, where that misses,
    // the one entry that differs from it in case only (albums written on Windows); every folder on the way listed
    // beneath the folder, never through a link out of it. Nothing when no such entry stands there.
    std::optional<QString> actualName(const QString& name) const;

    // ---- Writing beneath the folder. No file is written through a link, and every folder on the way is reached
    // without leaving the folder (a link that stays inside it is followed): a name that leads out is refused with
    // ELOOP, as a file that is itself a link is.

    // Makes the folder `name` and the missing folders above it beneath the folder. False with the error number in
    // `error` (ELOOP: one on the way leads out).
    bool makeFolder(const QString& name, int* error = nullptr) const;
    // Opens the folder `name` beneath the folder for its names (read-only, close-on-exec), made first when missing
    // and `make` says so. -1 with the error number in `error`.
    int openFolder(const QString& name, bool make = false, int* error = nullptr) const;
    // Makes the new file `name` (write-only, O_CREAT | O_EXCL: nothing that stands at the name, a link least of
    // all, is opened). The descriptor, or -1 with the error number in `error` (EEXIST: a file is there, ELOOP: a link
    // is, or its folder leads out).
    int createNew(const QString& name, int* error = nullptr) const;
    // Makes a new file in the folder `folder` ("" the folder itself) named by `pattern`, its "XXXXXX" replaced by
    // random letters until a name is free. The descriptor (write-only) and the name inside the folder in `made`, or
    // -1 with the error number in `error`.
    int createTemporary(const QString& folder, const QString& pattern, QString* made, int* error = nullptr) const;
    // Puts the complete file `from` in the place of `to` by a rename inside the folder, replacing a file there; a
    // link at `to` is not replaced (ELOOP). `from` is removed whenever it is not put in place. With
    // CopyDurability::Durable the folder's new names are waited for on the medium.
    bool place(const QString& from, const QString& to, CopyDurability durability, int* error = nullptr) const;
    // Writes the file `name` whole: `write` fills a new file beside it under the program's marked name
    // (".pictorum-<file name>.<tag>", platform::markedNameBeside, held from the sweep of marked temporaries while it is
    // written), which takes the file's place once complete and keeps the mode of the file it replaces; with
    // CopyDurability::Durable its bytes and its new name are on the medium before the call returns. A failed write
    // leaves the file as it was. With `makeFolders` the file's folder is made when missing. False with the reason in
    // `failure` (its error number ELOOP when the file is a link or its folder leads out of the folder).
    bool writeWhole(const QString& name, const std::function<bool(QFile& newFile)>& write, FileWriteFailure* failure,
                    CopyDurability durability, bool makeFolders = false) const;

private:
    AlbumFiles(const QString& folder, int fd);

    QString m_folder;
    QByteArray m_resolved; // the folder's path as the system resolved it at the open
    int m_fd = -1;
};

// Removes the album file `path` (a stored path: "\\" separators accepted, its case need not match the file's)
// beneath its album's files handle (AlbumFiles::of): a link at its name is removed itself, never what it leads to,
// and a folder on its way that leads out of the files folder refuses. True when nothing stands at the name any more
// (also when nothing stood there); false with the error number in `error` (ELOOP: it lies outside the files folder
// or the files folder is a link, EISDIR: a folder stands there).
// A file found only in another letter case is removed only when `namedByAnother` (given its file name) does not say
// that another item of the album names that file as its own (an album made where names differ by case, or a received
// one, may hold both names).
bool RemoveAlbumFile(const QString& path, int* error = nullptr,
                     const std::function<bool(const QString& fileName)>& namedByAnother = {});
// The complete album file `from` put in the place of the album file `to` of the same files folder beneath its handle
// (AlbumFiles::place): a link at `to` is not replaced (ELOOP), `from` is removed whenever it is not put in place.
bool PlaceAlbumFile(const QString& from, const QString& to, CopyDurability durability, int* error = nullptr);
// The album file at `path` written whole beneath its handle (AlbumFiles::locate, AlbumFiles::writeWhole).
bool WriteAlbumFile(const QString& path, const std::function<bool(QFile& newFile)>& write, FileWriteFailure* failure,
                    CopyDurability durability);

// What stands at a name, by its mode (a folder, a FIFO, a socket, a device), in the user's words; "" for a regular
// file or an unknown kind.
QString KindOfMode(unsigned mode);
// The same in parentheses, to follow a refusal ("(FIFO)"); "" where KindOfMode is "".
QString KindOfModeNoted(unsigned mode);

// Why the files folder `folder` cannot be the album's, by the error number AlbumFiles::open gave, naming it:
// "アルバムフォルダ<folder>はほかの場所へのリンクのため、開けません。" for a link, else that it cannot be opened and why.
QString AlbumFilesRefusalText(const QString& folder, int error);

// ---- Test seam ------------------------------------------------------------------------------------------------

// Told of every name a handle resolves, on whatever thread resolves it but one name at a time: the handle's folder,
// the name inside it, and the error number (0 when it was opened). It must not resolve names itself.
using AlbumFilesRecorder = std::function<void(const QString& folder, const QString& name, int error)>;
// Installs `recorder` (an empty function removes it).
void setAlbumFilesRecorder(AlbumFilesRecorder recorder);
