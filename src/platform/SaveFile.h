#pragma once
// The one way the program writes its files: never through a symbolic link. A file name that is a link to a file
// elsewhere is left as it is, and so is what it leads to: the write is refused and says why, naming the file
// (linkRefusalText). Files replaced whole go through SaveFile (writeFileAtomic does, and with it every profile, list
// and XML writer); logs that grow line by line through openAppending; files written on a handle of their own (the
// delivery copies) through openForWriting; a file that a library writes by its name is written to a new file made
// beside its place (newFileBeside), waited for on its medium (syncFile) and then put in its place (placeFile), which
// refuses a link.
//
// Every failure is told by an error number (errno; ELOOP when the file is a symbolic link, as O_NOFOLLOW answers),
// and writeFailureText is the one account of it in the user's words.
#include <QFile>
#include <QSaveFile>
#include <QString>

namespace platform {

// Whether `path` itself is a symbolic link (a link in a folder above it does not count).
bool isLinkPath(const QString& path);
// The reason a write through the link `path` is refused.
QString linkRefusalText(const QString& path);

// No room was left on the medium (no space, the quota reached).
inline const QString kMediumFullText = QStringLiteral("出力先の空き容量が足りません。");
// Why writing `path` failed, by the error number read right after the failure: linkRefusalText for ELOOP (the file
// is a link), kMediumFullText when no room is left, else "ファイルを保存できません。" with the system's text (the
// number's, or `systemText` when the number is 0).
QString writeFailureText(const QString& path, int error, const QString& systemText = QString());
// The same naming the file: the link refusal as it is (it names the file), any other reason after the file's name.
QString writeFailureMessage(const QString& path, int error, const QString& systemText = QString());
// A reason `reason` (a writeFailureText) why `path` could not be written, naming the file as writeFailureMessage
// does.
QString failureNamingFile(const QString& path, const QString& reason);

// The temporary folder (QDir::tempPath()) has no room left.
inline const QString kTemporaryFolderFullText = QStringLiteral("一時フォルダの空き容量が足りません。");
// Why the work file `path` in the temporary folder `folder` (QDir::tempPath() when empty) could not be written, by
// the error number read right after the failure: a temporary folder without room said as such, naming the temporary
// folder; any other reason as writeFailureMessage gives it, naming the work file.
QString temporaryFileFailureMessage(const QString& path, int error, const QString& systemText = QString(),
                                    const QString& folder = QString());
// Why a work folder could not be made in the temporary folder `folder`, by the error number read right after the
// failure, naming the temporary folder: without room, without the right to write there, missing, read-only, or
// "一時フォルダに作業用のフォルダを作成できません。" with the system's text.
QString temporaryFolderFailureMessage(const QString& folder, int error);

// The mark of a file written whole beside its place before it takes that place: a hidden name with the program's
// prefix, ".pictorum-<file name>.<tag>" (the file name cut short and followed by "~" and its digest where the whole
// would be too long for the file system), and what writers add to it while they work (".XXXXXX", ".lock",
// "-journal"), nothing else: the temporary of another file whose name begins with this one's ("<file name>.2.qma")
// is not this file's. The holder of a folder removes what a killed program left under such a name when it is proven
// the program's own (RemoveMarkedTemporaries: by the mark written beside it) - a user's file given such a name stays -
// while a name of any other shape - a user's "site.qma.backup" as much as what earlier versions left - stays whatever it is.
inline const QString kMarkedTemporaryPrefix = QStringLiteral(".pictorum-");
// The tag of a new marked name: random, in lower-case base 36, always of the same width (13 characters), so that no
// tag reads like a part of another file's name.
QString randomTag();
// Whether `text` is a tag of that shape.
bool isTag(QStringView text);
// A new marked name beside the file `target` (its folder and ".pictorum-<name>.<tag>"), for a writer that makes its
// file itself and adds at most what isMarkedTemporaryOf allows (".XXXXXX").
QString markedNameBeside(const QString& target);
// The marked name beside `target` of the tag `tag` (markedNameBeside's shape).
QString markedNameWithTag(const QString& target, const QString& tag);
// Whether `name` (a file name) carries the mark.
bool isMarkedTemporary(const QString& name);
// Whether `name` is a marked temporary of the file named `fileName` (its name, no folder).
bool isMarkedTemporaryOf(const QString& name, const QString& fileName);
// The program's own mark on the temporaries it makes under a marked name: a file of its own beside them, made before
// them, ".pictorum-<file name>.<tag>.own" (ownMarkName), whose text - a first line only this program writes, then the
// marked name it stands for - names them by their tag. A name of that shape alone proves nothing - a user may give a
// file any name - so what a sweep removes is proven the program's own by that text, which every file system keeps
// (FAT and exFAT too: never an extended attribute); the mark goes last, once its temporaries are placed or gone. Where
// the medium makes no file whose text is written with it (O_TMPFILE), a program killed between its making and its
// writing leaves the mark empty, and it and its temporaries stay for the user.
// markOwnTemporary marks the temporary `path` (a marked name, with or without what a writer adds); false when the
// mark cannot be written. markOwnTemporaryAt does so for the marked name `name` in the open folder `folder`.
bool markOwnTemporary(const QString& path);
bool markOwnTemporaryAt(int folder, const QByteArray& name);
// Removes the mark of the temporary `path` (`name` in the open folder `folder`) once it is placed or gone.
void unmarkOwnTemporary(const QString& path);
void unmarkOwnTemporaryAt(int folder, const QByteArray& name);
// The mark's name of the marked temporary named `name` (what a writer added left out); "" for a name of no such shape.
QString ownMarkName(const QString& name);
// Whether the regular file `path` (not followed) is proven the program's temporary: the mark of its tag stands beside
// it, holding the text only the program writes for it.
bool provenOwnTemporary(const QString& path);
// Makes the new file `name` in the open folder `folder` (AT_FDCWD: `name` a path) holding `text` from the moment it has
// its name (an unnamed file written and then linked in, where the file system has them; else made with O_EXCL and
// written at once), never through a link. With `lock` it is locked (flock, exclusive) before it has its name. The
// descriptor (read and write), or -1 with the error number in `error` (EEXIST: something stands at the name).
int createFileWithText(int folder, const QByteArray& name, const QByteArray& text, bool lock, int* error = nullptr);
// Makes createFileWithText and newUnnamedFile take the way of a medium without unnamed files (as FAT and exFAT refuse
// them), or lets them choose again. For tests.
void setUnnamedFilesRefused(bool refused);
// Removes from `folder` the marked temporaries of the file named `fileName` that are proven the program's own
// (provenOwnTemporary): regular files only, never a link or a folder, never a file of the user's of such a name. In a
// folder the program alone keeps (its per-user settings folder, `ownFolder`), where no file of the user's stands and
// a writer's library may write its file anew under the marked name (dropping the mark), the name is proof enough. Only the holder of that file may call it (the holder of the album for its file, a writer of the settings
// store under the store's lock), so that no live writer's temporary is taken away. The number of files removed.
int RemoveMarkedTemporaries(const QString& folder, const QString& fileName, bool ownFolder = false);
// A writer holds the folder it makes its marked temporaries in (a shared lock on the folder) from before it makes one
// until that file is in its place or gone: newFileBeside and SaveFile do so themselves. A sweep holding the folder
// is waited for a few seconds at most; a folder another program keeps locked longer is written in without the hold.
// The descriptor to let go with releaseFolder (-1 when the folder cannot be opened).
int holdFolder(const QString& folder);
// The same hold of a folder already open (`fd`), released by closing it.
void holdOpenFolder(int fd);
void releaseFolder(int fd);
// The next run of a writer that has no holder of its file (an output, a list, a master file) removes from `folder`
// the marked temporaries of the file named `fileName` a killed run left there: only while no writer holds the folder
// (it takes the folder's lock without waiting, and leaves everything when a writer has it), so that a live writer's
// temporary is never taken. The number of files removed.
int SweepDeadTemporaries(const QString& folder, const QString& fileName);
// The folder `folder` held alone (its lock taken without waiting) while this lives: no writer holds it, so that
// whatever of the program's a writer leaves there while it works is what a killed one left. held() is false when a
// writer holds it (or the folder cannot be locked): nothing is to be removed then.
class FolderAlone {
public:
    explicit FolderAlone(const QString& folder);
    ~FolderAlone();
    FolderAlone(const FolderAlone&) = delete;
    FolderAlone& operator=(const FolderAlone&) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// Opens `path` for writing with the open flags `flags` (O_WRONLY and O_CREAT, O_TRUNC, O_APPEND, O_EXCL as wanted),
// never following a link; a file made has the permissions `mode` less the umask. The handle, or -1 with `error`
// set.
int openForWriting(const QString& path, int flags, int* error = nullptr, int mode = 0666);

// Makes a new empty file beside `target` (same folder, a marked name of its own that no file had), for a writer
// that writes a file by its name; the caller fills it and puts it in place with placeFile, or removes it with
// discardFileBeside (the folder is held until then). "" with
// `error` set when it cannot be made.
QString newFileBeside(const QString& target, int* error = nullptr);
// The same for an output that has no holder of its file (a workbook, a document, a PDF the user names): what killed
// runs of it left beside `target` goes first, only while no writer holds the folder (SweepDeadTemporaries), so that
// a live writer's file is never taken, and a user's file of any other shape never is.
QString newOutputFileBeside(const QString& target, int* error = nullptr);
// A new file with no name in the folder `folder` (the system's O_TMPFILE), for a writer that hands on its descriptor
// and never names it: gone with its last descriptor, whatever becomes of the process. Where the folder's file system
// makes none (FAT, exFAT), one made under a marked name beside `target` (markedNameBeside), marked as the program's
// own and unnamed at once: a process killed in between leaves it, empty, under the mark. The descriptor (read and
// write), or -1 with `error` set.
int newUnnamedFile(const QString& folder, const QString& target, int* error = nullptr);
// Removes the file `made` by newFileBeside that is not to be placed, and lets go of its folder.
void discardFileBeside(const QString& made);
// Puts the complete file `made` (beside `target`) in the place of `target`, replacing a file there. Refused with
// ELOOP when `target` is a symbolic link; `made` is removed whenever it is not put in place. Its folder is let go.
bool placeFile(const QString& made, const QString& target, int* error = nullptr);
// Waits until the file `path` that a library wrote by its name is on its medium; false with `error` set when the
// medium refuses it then (room found missing only now, an I/O error).
bool syncFile(const QString& path, int* error = nullptr);
// Why a library that does not tell its write errors left the file `path` short of its end: the medium is asked for
// room at the file's end once more, and the error number that refuses it is the answer (ENOSPC when no room is left,
// EDQUOT, EFBIG); EIO when the medium takes those bytes now. The file is to be removed afterwards.
int shortFileFailure(const QString& path);

// QSaveFile that refuses to open a file name that is a symbolic link (QSaveFile itself would write the file the
// link leads to and replace it there). errorString() then gives linkRefusalText; failureText() says why any open,
// write or commit failed. The new file is written under a marked name beside its place (".pictorum-<name>.<tag>",
// where QSaveFile may add its own ".XXXXXX") and renamed over the file only once it is complete and on the disk: a
// program killed at any point leaves the file as it was and, beside it, at most a marked temporary. fileName() is
// the file's own name throughout.
//
// Every write is taken whole or fails: a write that placed only part of its bytes (the medium filled meanwhile) goes
// on with the rest, so that the medium's refusal is seen and kept even where the writer does not look at the count
// (QPdfWriter, the JPEG writer); every later write and the commit then fail, and the file at the name stays as it
// was.
//
// A file with no holder of its own (an output the user names: a PDF, a workbook) is made as an Output: its open
// first takes what killed runs of it left beside it, as newOutputFileBeside does.
class SaveFile : public QSaveFile {
public:
    // Who takes what a killed writer of the file left beside it: the file's holder (the album, the list, the store
    // under its lock), or, for an output, the next run's open itself.
    enum class Sweep { ByHolder, Output };
    explicit SaveFile(const QString& name, Sweep sweep = Sweep::ByHolder);
    SaveFile(const QString& name, QObject* parent);
    ~SaveFile() override;
    QString fileName() const override { return m_target; }
    bool open(OpenMode mode) override;
    // Puts the new file in place once its bytes are on the medium; false (the new file gone) after any failed write
    // or when the medium refuses the bytes.
    bool commit();
    // The error number of the last failure (ELOOP for a link, ENOSPC for a write that found no room), 0 when none
    // was told.
    int failure() const;
    // Why the file could not be written: writeFailureText of the last failure, or of Qt's own account.
    QString failureText() const;
    // The same naming the file (writeFailureMessage).
    QString failureMessage() const;

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    QString m_target; // the file written
    QString m_made;   // the marked name the new file has until it takes the file's place
    int m_failure = 0;
    int m_hold = -1; // the folder held while the new file is there (holdFolder)
    bool m_marked = false; // the mark of the new file's tag stands (markOwnTemporary)
    Sweep m_sweep = Sweep::ByHolder;
};

// Opens `file` (its name set) for writing at its end, made (owner read and write) when missing, or emptied first
// with `truncate`. A file name that is a symbolic link is refused, without following it. False when it cannot be
// opened; `errorText` (when given) then says why.
bool openAppending(QFile& file, bool truncate = false, QString* errorText = nullptr);

} // namespace platform
