#pragma once
// Code page 932 ("Shift_JIS" as Windows writes it) at the file boundary. Inside the program every text is a
// QString; files the program shares with other installations are read and written through these helpers.
#include "platform/OutsideFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <span>

namespace platform {

// Decodes CP932 bytes. A byte or sequence that is no character of the code page (0x80, 0xA0, 0xFD-0xFF, a first
// byte without its second) becomes U+FFFD.
QString fromCp932(QByteArrayView bytes);
// Encodes to CP932: every ASCII character as itself, the characters of the JIS X 0208 cells that other systems
// type with other code points (cp932JisForms) as the code of their cell, and a character the code page has no
// form for as "?" (half of a surrogate pair too, and U+F86F, which converters write as the code of "№"), so that
// the bytes always decode, and decode to what was written. `lossless` is set false when such a "?" was written.
QByteArray toCp932(const QString& text, bool* lossless = nullptr);
// True when every character of `text` has a CP932 form (toCp932 writes no "?").
bool isCp932Encodable(const QString& text);
// The characters of `text` that toCp932 writes as "?" (a surrogate pair as one, half of a pair alone), each once in
// the order met; empty when there are none.
QStringList charactersWithoutCp932(QStringView text);

// A character that Unicode mappings other than code page 932 give to a JIS X 0208 cell (the wave dash U+301C
// where code page 932 has the full-width tilde U+FF5E, U+2016, U+2212, U+2014, U+00A2, U+00A3, U+00AC), and the
// code page's own character of the same cell, each with the code of the cell (0x8160 for the wave dash).
struct Cp932JisForm {
    char16_t character;
    quint16 code;
};
// Every such character; the one table of these cells for writing and for the data check.
std::span<const Cp932JisForm> cp932JisForms();

// XML text (already escaped) as Shift_JIS that readers knowing only JIS X 0208 take as well: every character that
// form holds as its CP932 bytes; the characters code page 932 adds (NEC and IBM extensions such as ①, ㈱, 髙, and
// the user-defined area) as hexadecimal character references ("&#x2460;"); characters CP932 lacks as decimal ones
// ("&#131083;"); U+007F is left out, as the other control characters are before it (code page 932 readers take
// its byte for another control). Only for text where a reference is allowed (content and attribute values, not
// names).
QByteArray toShiftJisXml(QStringView text);
// True when `text` is written by toShiftJisXml without a reference.
bool isShiftJisEncodable(QStringView text);
// What a reader of code page 932 (the import of delivery data) gives back for what toShiftJisXml writes of the one
// character `character` (a surrogate pair is one): the character itself where it is written as a reference or as
// bytes that read back as it, otherwise the code page's own character of the JIS X 0208 cell it is written as ("～"
// for "〜", "―" for "—": cp932JisForms). Asked of the encoder and the decoder themselves, once for the whole plane.
QString shiftJisXmlReadBack(QStringView character);

// CP932 bytes decoded a piece at a time, for a reader that takes a large file without holding its whole text: each
// piece (of about `pieceBytes`) ends right after a byte below 0x40, which no character of two bytes holds, so that
// the pieces decode to the text the whole would. A run without such a byte stays in one piece.
class Cp932Pieces {
public:
    explicit Cp932Pieces(QByteArrayView bytes, qsizetype pieceBytes = 64 * 1024);
    // The next piece; false after the last.
    bool next(QString& piece);

private:
    QByteArrayView m_bytes;
    qsizetype m_pieceBytes;
    qsizetype m_at = 0;
};

// Which breaks end a line of a text file.
enum class LineEnds {
    Any,      // CR LF, LF or CR
    CrLfOrLf, // CR LF or LF; a lone CR is part of its line
    CrLf,     // CR LF alone; a lone CR or LF is part of its line
};

// The lines of CP932 bytes one at a time (decoded piece by piece, Cp932Pieces), without their ends; a last line end
// opens no line.
class Cp932Lines {
public:
    explicit Cp932Lines(QByteArrayView bytes, LineEnds ends = LineEnds::Any, qsizetype pieceBytes = 64 * 1024);
    // The next line; false after the last.
    bool next(QString& line);

private:
    Cp932Pieces m_pieces;
    LineEnds m_ends;
    QString m_piece;
    qsizetype m_at = 0;
    bool m_skipLf = false;    // a CR ended the line before: a LF right after it belongs to that line end
    bool m_crPending = false; // a CR was read that ends the line only when a LF follows it
    bool m_done = false;
};

// Reads a CP932 text file and splits it into lines (CR LF, LF or CR). `ok` is false when the file cannot be read;
// `refusalText` (when given) then receives the reason (platform/OutsideFile.h: only a regular file of at most
// `maxBytes` is read, never a device, a FIFO or a folder). A reader of a file from outside passes the limit that
// fits what it reads: the text takes several times the file's size in memory.
QStringList readLinesCp932(const QString& path, bool* ok = nullptr, QString* refusalText = nullptr,
                           qint64 maxBytes = kMaxOutsideFileBytes);
// CP932 bytes as their lines, split as readLinesCp932 splits them.
QStringList linesFromCp932(QByteArrayView bytes);
// Reads a whole CP932 text file, through the same gate.
QString readTextCp932(const QString& path, bool* ok = nullptr, QString* refusalText = nullptr,
                      qint64 maxBytes = kMaxOutsideFileBytes);
// Writes `text` as CP932, replacing the file only once the complete new text is on disk (writeFileAtomic).
bool writeTextCp932(const QString& path, const QString& text, QString* errorText = nullptr);
// Writes raw bytes, replacing the file only once the complete new content is on disk; never through a symbolic
// link (platform/SaveFile.h). On failure the old file stays and `errorText` (when given) receives the reason.
bool writeFileAtomic(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);
// The same for a writer that makes the file as it writes it: `write` puts the whole content into the new file and
// gives false when a write to it failed (errno left as that write set it). The old file is replaced only once the
// new one is complete; an exception from `write` leaves it as it was too.
bool writeFileAtomic(const QString& path, const std::function<bool(QIODevice& file)>& write,
                     QString* errorText = nullptr);
// The same for an output the user names, which no holder looks after (a list of results): what killed runs of it
// left beside it goes first (SaveFile::Sweep::Output).
bool writeOutputFileAtomic(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);
// Joins lines with CR LF, with a CR LF after the last one too (the form Windows tools expect).
QString joinCrLf(const QStringList& lines);

} // namespace platform
