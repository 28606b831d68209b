#pragma once
// The shared file-system layer: existence tests, deletes and copies, the recursive listing of folder imports,
// the check that an album folder can be written, file times, the open-file dialog, the image types that may be
// taken in as photos or drawings, image information and the shooting-date comparison of a photo file, and the
// rewrite of a master folder's row file.
//
// Every path argument may be a stored path: "\" counts as a separator, and a path that does not exist as written
// is looked up without regard to case (albums written on Windows), see NativePath.
#include "common/ShownImage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AppError;
class QFile;
class QFileDevice;
class QWidget;

// A stored path as a native one: "\" becomes "/"; when the path does not exist as written, each component is
// looked up without regard to case. The converted text when no such file or folder exists.
QString NativePath(const QString& path);

// True when `name` names a file inside its folder and nowhere else: no "/", "\" or ":", no ".." and no control
// character (U+0000-U+001F, U+007F). An empty name names no file and passes.
bool IsBareFileName(const QString& name);
// The path of the file `name` in `folder` (which ends with a separator): "" when `name` is empty or no bare file
// name (a name read from an album's rows that would lead out of its folder is not followed).
QString FileInFolder(const QString& folder, const QString& name);

// True when a file (not a folder) of that path exists; false for "" and when the test fails.
bool FileExists(const QString& path);
// True when a folder of that path exists; false for "" and when the test fails.
bool FolderExists(const QString& path);
// Deletes the file, read-only or not; errors are swallowed.
void DeleteFileForce(const QString& path, const std::function<bool(const QString& fileName)>& namedByAnother = {});
// The one way the program removes a folder with everything in it (read-only files and folders included). Nothing is
// removed through a symbolic link: a link at `path` itself is taken away as a link, a link inside the tree is
// removed as a link, and what any link leads to stays as it is (the tree is walked by its open folders, so that a
// folder swapped for a link meanwhile is not followed either). A path that is a file, not a folder, is left alone.
// True when no folder (and no link) is left at `path` (a file there is no folder); a folder that could not be
// emptied whole is left with what could not be removed. The entry `last` of the folder (its marker), when given, is
// removed after everything else in it and only once all of that went, so that a removal cut short or failing part-way
// leaves the folder still carrying it.
bool DeleteFolderIfExists(const QString& path, const QString& last = QString());
// How a copy reaches the disk: Durable waits until its bytes are on the disk before it replaces the target (album
// files, backups); Cached leaves the writing-back to the system (bulk output that can be made again, such as the
// delivery data, where waiting for every file would cost more than the copy itself). Cached paths are taken as
// given, not looked up without regard to case.
// Copies the rest of `in` (from its position) to the end of `out`, both open, by the kernel's copy where the two
// files allow it, else through a buffer; nothing is forced to the disk. False on a read or write error;
// `readError` (when given) then holds the error number of a failed read of `in`, 0 when the writing failed.
bool CopyFileData(QFile& in, QFileDevice& out, int* readError = nullptr);

class AlbumFiles;

enum class CopyDurability { Durable, Cached };
// Copies a file over any existing target, making the target's folder when missing; the source is opened through the
// outside files' gate (never waiting: a FIFO or a device at its name is refused as a read, ENODEV); the target is replaced only by
// a complete copy (never left half-written, never written through a symbolic link) and keeps the source's
// modification time. `owner` is unused (the copy shows nothing). True on success; else `error` (when given) holds
// the error number of the target's write (platform/SaveFile.h), 0 when the source could not be read, and
// `readError` (when given) the error number with which the source could not be opened or read
// (ReadFailureReason of common/PictureFileCheck.h tells it), 0 when it was read.
bool CopyFileSilent(QWidget* owner, const QString& source, const QString& target,
                    CopyDurability durability = CopyDurability::Durable, int* error = nullptr,
                    int* readError = nullptr);
// The same for a source its caller has opened already (through the outside files' gate, or as an album's file:
// PictureFile), copied from its start: the descriptor `sourceFd` is taken over and closed when done, so that the file
// judged is the file copied, never opened by its name again.
bool CopyOpenFileSilent(int sourceFd, const QString& target, CopyDurability durability = CopyDurability::Durable,
                        int* error = nullptr, int* readError = nullptr);
// Makes the file `target` (a native path) whole or not at all, without forcing it to the disk
// (CopyDurability::Cached): `write` fills the open new file. A target that does not exist yet is written in its
// place and removed again when `write` or the writing fails; an existing target is replaced by a new file beside
// it, renamed over it once complete, and stays as it was on failure. The target's folder is made when missing.
// A target that is a symbolic link is neither written through nor replaced: refused with ELOOP
// (platform/SaveFile.h). False on failure; `failure` (when given) then says why.
struct FileWriteFailure {
    int error = 0; // the error number (ELOOP: the target is a link); 0 when only `text` tells
    QString text;  // the system's own account when there is no number ("" when the writing itself gave up)
    // The reason in the user's words (platform::writeFailureText).
    QString reason(const QString& target) const;
    // The same when the error number tells one, else `otherwise` (the writer's own words).
    QString reasonOr(const QString& target, const QString& otherwise) const
    {
        return error != 0 ? reason(target) : otherwise;
    }
};
bool ReplaceFileWith(const QString& target, const std::function<bool(QFile& newFile)>& write,
                     FileWriteFailure* failure = nullptr);
// The same, but the file is always written under a new marked name beside it (".pictorum-" + its name + "." + a tag,
// platform::newFileBeside) and put in its place only when complete, also where no file was there yet: a program
// killed while writing leaves no part of the file under its name (the marked file it leaves is removed by whoever
// holds that folder, platform::RemoveMarkedTemporaries).
bool WriteFileWhole(const QString& target, const std::function<bool(QFile& newFile)>& write,
                    FileWriteFailure* failure = nullptr);
// Why writing `file` failed: `error` (errno read right after the failure, which a write that stopped half-way
// leaves as Qt's only account), else the file's own error.
FileWriteFailure FileWriteFailureOf(const QFileDevice& file, int error);
// Why the work file `file` (named `path`) in the temporary folder could not be written, by the error number read
// right after the failure (platform::temporaryFileFailureMessage: a temporary folder without room said as such).
QString TemporaryFileFailureOf(const QFileDevice& file, const QString& path, int error);
// A file of the album or the user's that could not be written, as the error the callers show (number 75): the
// reason naming the file (platform::writeFailureMessage) when `error` tells one, else "パス名が無効です。".
AppError FileWriteError(const QString& path, int error);
// Writes everything the file system of `folder` still holds in memory to its device (files copied with
// CopyDurability::Cached are on the disk afterwards). False when that fails or the platform cannot do it, and when
// `folder` is no folder or a link (a folder of an album held open is opened beneath its files handle, where a link
// that stays inside is followed; any other never through a link at its name; none waited on).
bool FlushFileSystem(const QString& folder);
// Copies every file and folder of `sourceFolder` into `targetFolder` (created when missing), overwriting what is
// there; false when the source is no folder or a copy fails. Made for the folders of an album: every file is opened
// as the album's files are (PictureFile of common/PictureFileCheck.h): nothing at a name holds the copy (a FIFO, a
// device), and a symbolic link is followed only while it stays in the album's files folder (the folder above the
// file's own), so that the copy takes nothing a link out of the album leads to; a folder that is a link is passed
// over. Such a file, and one that cannot be read, ends the copy.
bool ShellCopyHere(const QString& sourceFolder, const QString& targetFolder);
// A file a copy did not take from its source, and why, in the user's words.
struct CopySourceRefusal {
    QString file;
    QString reason;
};
// Copies a file of an album (a photo, drawing, thumbnail or blackboard picture) as CopyFileSilent does, its source
// opened as the album's files are (PictureFile of common/PictureFileCheck.h): nothing at its name holds the copy, and a
// symbolic link is followed only while it stays in the album's files folder, so that nothing a link out of the album
// leads to is read or copied. False on failure; `refused` (when given) then names the source and why when the source
// was refused or could not be read, `error` (when given) holds the error number of the target's write.
bool CopyAlbumFileSilent(const QString& source, const QString& target,
                         CopyDurability durability = CopyDurability::Durable, CopySourceRefusal* refused = nullptr,
                         int* error = nullptr);
// The same for the file `name` inside the files folder of the handle `files`, opened beneath it.
bool CopyAlbumFileSilent(const AlbumFiles& files, const QString& name, const QString& target,
                         CopyDurability durability = CopyDurability::Durable, CopySourceRefusal* refused = nullptr,
                         int* error = nullptr);
// Copies the file `source` as CopyFileSilent does, but never through a symbolic link at its name: a link there (or
// anything but a regular file) is refused through the outside files' gate before anything is made, and so is a file
// that cannot be read, `refused` (when given) naming the source and why (a failed write of the target named as the
// target's, `error` holding its error number). For an album's settings file, which the program writes by its name: a
// link put there leads to some other file, never the album's.
bool CopyUnlinkedFileSilent(const QString& source, const QString& target,
                            CopyDurability durability = CopyDurability::Durable, CopySourceRefusal* refused = nullptr,
                            int* error = nullptr);
// Why CopyUnlinkedFileSilent would refuse `source` (a link at its name, anything but a regular file, a file that
// cannot be opened for reading), in its words; "" when it would take it. It is opened as that copy opens it, and
// nothing of it is read: for a copy whose file is written from elsewhere (an album's settings file as the album is
// now) that still takes only the album's own file at that name for the album's.
QString UnlinkedSourceRefusal(const QString& source);

// The recursive listing of a folder import: entries at indexes 1 to n, index 0 empty. Entries are relative paths
// with "\" that begin with the folder's own name: a file whose extension (after its last ".", compared without
// regard to case) is one of the extensions named in `filter` (GetAllImageFilter, "jpg;jpeg") gives name\file;
// another file gives name\ (the folder stands for it); the files of a folder come first (by name, case
// ignored), then the listing of each sub-folder with name\ in front; an empty folder gives name\. A folder that
// does not exist gives no entries.
QStringList ListFolderFiles(const QString& folder, const QString& filter);
// The same listing, a file taken (name\file) when `takes` says so of its path; the paths of the files not taken
// are added to `leftOut` (when given), in the listing's order.
QStringList ListFolderFiles(const QString& folder, const std::function<bool(const QString& file)>& takes,
                            QStringList* leftOut);

// Answers of CheckAlbumFolder.
namespace AlbumFolderCheck {
constexpr int Error = -1;
constexpr int Writable = 0;
constexpr int ReadOnlyFolder = 1;
constexpr int DriveNotReady = 2;
constexpr int ReadOnlyDrive = 3;
constexpr int NoFreeSpace = 4;
} // namespace AlbumFolderCheck
// Whether a new album can be written into the folder of `albumPath`: 0 writable, 1 folder not writable, 2 volume
// not ready, 3 read-only volume (or a root folder that cannot be written), 4 no free space; -1 after a warning
// titled "CheckAlbumFolder" when the folder does not exist.
int CheckAlbumFolder(const QString& albumPath);

// The user's documents folder without a trailing separator.
QString GetMyDocumentsPath(QWidget* owner = nullptr);

// Set one of the three times of a file to a local date-time (whole seconds); the other two stay unchanged.
// Nothing happens (false) when the file cannot be opened for writing or the file system keeps no such time
// (Linux keeps no settable creation time).
bool SetFileCreateTime(const QString& path, const QDateTime& localTime);
bool SetFileWriteTime(const QString& path, const QDateTime& localTime);
bool SetFileAccessTime(const QString& path, const QDateTime& localTime);

// The file's size: unit 1 bytes, 2 kilobytes, 3 megabytes (rounded half to even); 0 for another unit or when the
// file cannot be found.
qint64 GetFileSizeByUnit(const QString& path, int unit);
// 2 when the second line of the (CP932) text file contains `text`, else 1.
int FindInSecondLine(const QString& path, const QString& text);

// The open-file dialog through the message seam. `filter` is a dialog filter of description and pattern pairs
// separated by NUL (MakeFilterString) or "|"; "" offers "すべてのファイル". `mode` 0 single, 1 multiple
// selection. Answers the folder (without trailing separator) and each chosen file name, TAB-separated (also for
// one file); "" when cancelled. `filterIndex` receives the 1-based number of the filter chosen.
QString ShowOpenDialog(const QString& initialFolder, const QString& title, const QString& filter, int mode,
                       int* filterIndex = nullptr);
// The dialog filter of description and pattern texts: every element followed by NUL, "*.*" and NUL for a last
// description without pattern, and a final NUL; "" for no elements.
QString MakeFilterString(const QStringList& items);
// Such a filter as the message seam's file dialogs take it: "description (patterns)" entries separated by ";;", each
// pattern in its own case and in capitals.
QString DialogNameFilters(const QString& filter);
// The description and pattern of the open dialogs' entry of the pictures an album takes, every type the album takes
// and nothing else (the dialog lists a file whatever the case of its extension, as the album takes it): an album of
// a standard its photo types (IsPhotoExt), "jpgファイル(*.jpg;*.jpeg)"; a general album its raster types
// (IsImageExt), "イメージファイル(*.cmp;*.jpg;...;*.cur)".
QStringList PictureFilterItems(bool generalAlbum);
// The same for the reference drawings a photo takes (IsDraftExt): "参考図(JPEG,TIFF)" and "*.jpg;*.jpeg;*.tif;*.tiff".
QStringList DrawingFilterItems();

// Image types, by extension without the dot, compared exactly and without regard to case.
// jpg, jpeg.
bool IsPhotoExt(const QString& extension);
// jpg, jpeg, tif, tiff.
bool IsDraftExt(const QString& extension);
// The raster types: cmp, jpg, cal, png, fax, eps, tif, fpx, img, ica, pct, mac, awd, msp, bmp, pcx, psd, ras,
// tga, fxs, wmf, emf, wpg, ico, cur.
bool IsImageExt(const QString& extension);
// The raster types and the vector types dwg, dxf, dwf, pct, plt, drw, dgn, wmf, emf, cgm.
bool IsImageOrVectorExt(const QString& extension);
// "すべてのイメージファイル|.cmp;*.jpg;...;*.cur|": the raster types as the folder imports' listing filter.
QString GetAllImageFilter();

// Codes of ImageFileInfo::format.
namespace ImageFormat {
constexpr qint16 Unknown = 0;
constexpr qint16 Jpeg = 1;
constexpr qint16 Png = 2;
constexpr qint16 Bmp = 3;
constexpr qint16 Tiff = 4;
constexpr qint16 Gif = 5;
constexpr qint16 Other = 99;
} // namespace ImageFormat

// What ReadImageFileInfo reads of an image file (its header only; nothing is decoded).
struct ImageFileInfo {
    bool ok = false;
    qint16 bitsPerPixel = 0; // colour bits per pixel: 24 for a colour JPEG, 32 only with an alpha channel
    qint32 width = 0;
    qint32 height = 0;
    qint16 format = ImageFormat::Unknown;
    QByteArray formatName; // the reader's name of the format ("jpeg", "png" ...)
    qint32 xResolution = 0; // not read from the header: 0
    qint32 yResolution = 0;
    qint32 sizeOnDisk = 0;   // the file's length
    qint32 sizeInMemory = 0; // rows of 32-bit aligned pixels times the height
};
// The image information of a file; only `ok` (false) when it cannot be read. A picture of an album is read as
// `ImageFileOf::Album` (a link leading out of its files folder refused, nothing outside read).
ImageFileInfo ReadImageFileInfo(const QString& path, ImageFileOf of = ImageFileOf::Anywhere);

// Compares a photo file's modification time with its Exif shooting time (DateTimeOriginal; JPEG and TIFF files
// only): 1 when they lie at most 10 seconds apart, 2 when further, 3 when no shooting time can be read (any
// other file, no or an unreadable Exif date, any error). Both times come back as GeneralDateText
// ("yyyy/MM/dd H:mm:ss"); the shooting time "" when there is none.
int CompareShotDate(const QString& path, QString& shotDateText, QString& fileDateText,
                    ImageFileOf of = ImageFileOf::Anywhere);

// Rewrites the folder's "MasterRow.ini" with `entry` as its first line (`mode` true) or without it (false); the
// other lines keep their order. No file: nothing is written, true. The file is replaced whole. On failure a
// message "... (UpMasterRow)" and false.
bool UpMasterRow(const QString& folder, const QString& entry, bool mode);

// An entry of a folder listing, as the listing itself gives it (a link is not followed).
struct FolderEntry {
    enum class Kind { File, Folder, Link, Other };
    QString name;
    Kind kind = Kind::Other;
};
// The entries of a folder ("." and ".." left out) by one listing of their names: an entry is looked at only where
// the file system's listing does not say its kind. Empty when the folder cannot be read.
QList<FolderEntry> ListFolderEntries(const QString& folder);
// The same listing handed over entry by entry, for folders too large to hold as a list (false when the folder cannot
// be read).
bool ForEachFolderEntry(const QString& folder, const std::function<void(const FolderEntry&)>& visit);
