#pragma once
// Image files as they are shown: with their Exif orientation applied whatever their container (a photo taken
// upright shows upright, as its thumbnail does; a PNG's eXIf chunk counts as a JPEG's Exif segment does), read at
// the size they are needed at. Every picture a window shows, prints or makes from a photo file is read here. The
// size alone comes from the file's header; a decode asks the decoder for the reduced size directly, so a camera JPEG
// is decoded at a fraction of its size, never whole.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QFile;
class QImageReader;

// Whose image file is read: any file (one the user chose, the program's own), or a picture of an album (a photo,
// drawing, thumbnail or blackboard picture in its files folder), opened as the album's files are (PictureFile of
// common/PictureFileCheck.h): a symbolic link is followed only while it stays in the album's files folder, and one
// leading out is refused with kLeadsOutOfAlbumText, what it leads to never opened.
enum class ImageFileOf { Anywhere, Album };

// Opens the image file `path` (a path with "\\" or in another case than on disk is found) into `file` for a reader,
// through the outside files' gate: never waiting (a FIFO at the name is refused at once), a regular file only. False
// with the gate's reason in `errorText` (when given). The file opened by its descriptor has no name.
bool OpenImageFile(const QString& path, QFile& file, QString* errorText = nullptr,
                   ImageFileOf of = ImageFileOf::Anywhere);

// The pixel size of the image file as shown; invalid when the file cannot be read. A path with "\" or in another
// case than on disk is found (NativePath).
QSize ShownImageSize(const QString& path, ImageFileOf of = ImageFileOf::Anywhere);

// The image file decoded at the size `sizeFor` gives for its size as shown (a null or empty answer: its own size),
// orientation applied. Null when the file cannot be read; `errorText` (when given) then receives the reader's reason.
QImage ReadShownImage(const QString& path, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                      QString* errorText = nullptr, ImageFileOf of = ImageFileOf::Anywhere);
// The same for an image held in memory (the encoded bytes of a file).
QImage ReadShownImage(const QByteArray& encoded, const std::function<QSize(const QSize& shownSize)>& sizeFor);
// The same through a reader its caller has set up (a device of its own, the format decided from the content, an
// allocation limit) and asks more of than the picture (its format, its error). The reader reads a file, or a
// QBuffer, where the orientation is looked for too.
QImage ReadShownImage(QImageReader& reader, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                      QString* errorText = nullptr);

// A picture file of the album as an output puts it out (a print, a PDF, a document, a workbook): read once through
// the album files' opener and decoded as ReadShownImage does, the bytes the decoder read judged whole
// (common/PictureFileCheck.h: PictureRead) and the decoder's reports of damaged data counted. Null when it cannot be
// put out as it is, with the reason in `problem`: the opener's or a read's, kDamagedPictureText (judged damaged, or
// damage met while decoding), kUnreadablePictureText (no decoder reads it).
QImage ReadOutputPicture(const QString& storedPath, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                         QString* problem);
// The same for the encoded bytes of a picture judged when they were put there (a page that carries its picture):
// decoded as above, the decoder's reports counted.
QImage ReadOutputPicture(const QByteArray& encoded, const std::function<QSize(const QSize& shownSize)>& sizeFor,
                         QString* problem);

// While one lives on a thread, the JPEG reader's reports met by the decodes on that thread are kept here instead of
// being printed: Qt's reader warns of data it could not read (cut short, corrupt) and still answers with an image,
// the part it could not read grey or made up.
class DecodeDamage {
public:
    DecodeDamage();
    ~DecodeDamage();
    DecodeDamage(const DecodeDamage&) = delete;
    DecodeDamage& operator=(const DecodeDamage&) = delete;
    // The decoder's reports: every one is damage, as its own command-line tool counts them (corrupt data of any
    // kind: cut short, a bad Huffman or arithmetic code, extraneous bytes before a marker, a marker where a restart
    // belongs, invalid scan parameters); a sound file gives none.
    QStringList reports() const;

private:
    QStringList m_messages;
    QStringList* m_previous = nullptr;
};
