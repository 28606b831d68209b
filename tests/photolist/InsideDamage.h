#pragma once
// Photo files damaged where only a reading of the whole file finds it, for the tables of the outputs: a large JPEG
// (judged by the data check by its ends only) whose read fails halfway, or whose scan holds a marker that belongs
// nowhere or a second start of image; and one whose damage only its decoder meets.
#include "ImageFixtures.h"

#include "common/PictureFileCheck.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace fixtures {

// A JPEG of noise larger than the 256 KB up to which the data check walks a JPEG whole (some 360 KB).
inline QByteArray bigNoisyJpeg()
{
    const QByteArray bytes = noisyJpeg(false, QSize(640, 480), 95, 13);
    EXPECT_GT(bytes.size(), 256 * 1024);
    return bytes;
}

// Where the middle of a JPEG's scan lies: halfway between its scan header and its end.
inline qsizetype scanMiddle(const QByteArray& jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    return scan + (jpeg.size() - scan) / 2;
}

// A large JPEG whose scan ends halfway, closed by its end marker: whole by its structure (its ends and its walk pass
// it), but its decoder meets the end before the picture's last rows ("premature end of data segment") and makes
// them up grey. Only a decode finds it.
inline QByteArray scanEndingEarlyJpeg()
{
    const QByteArray jpeg = bigNoisyJpeg();
    return jpeg.left(scanMiddle(jpeg)) + QByteArray("\xFF\xD9", 2);
}

enum class Inside {
    ReadErrorMidway,   // a whole large JPEG whose reads fail (EIO) halfway through: a bad sector, a card pulled out
    DamagedInScan,     // a large JPEG with a marker that belongs nowhere in the middle of its scan
    SecondStartInScan, // a large JPEG with a second start of image in the middle of its scan
    ScanEndsEarly,     // scanEndingEarlyJpeg: found by a decode only
};

// The damage found by reading the file whole (every output, the mail sending too), and with it the damage its
// decoder meets (the outputs that decode).
inline const Inside kEveryInside[] = {Inside::ReadErrorMidway, Inside::DamagedInScan, Inside::SecondStartInScan};
inline const Inside kEveryInsideDecoded[] = {Inside::ReadErrorMidway, Inside::DamagedInScan, Inside::SecondStartInScan,
                                             Inside::ScanEndsEarly};

inline const char* nameOf(Inside what)
{
    static const char* const names[] = {"ReadErrorMidway", "DamagedInScan", "SecondStartInScan", "ScanEndsEarly"};
    return names[int(what)];
}

// What an output names for `what`.
inline QString reasonOf(Inside what)
{
    return what == Inside::ReadErrorMidway ? ReadFailureReason(EIO) : kDamagedPictureText;
}

// The bytes of `what` (for a read error, the whole JPEG whose reads fail).
inline QByteArray insideDamaged(Inside what)
{
    QByteArray bytes = what == Inside::ScanEndsEarly ? scanEndingEarlyJpeg() : bigNoisyJpeg();
    if (what == Inside::DamagedInScan)
        bytes.replace(scanMiddle(bytes), 4, QByteArray("\xFF\x02\x10\x00", 4));
    if (what == Inside::SecondStartInScan)
        bytes.replace(scanMiddle(bytes), 2, QByteArray("\xFF\xD8", 2));
    return bytes;
}

// Puts `what` at `path` in place of what is there; the read error holds while the object lives.
class InsideDamage {
public:
    InsideDamage(const QString& path, Inside what)
    {
        const QByteArray bytes = insideDamaged(what);
        QFile::remove(path);
        write(path, bytes);
        if (what == Inside::ReadErrorMidway) {
            m_fault = true;
            const qsizetype middle = scanMiddle(bytes);
            setReadFault([path, middle](const QString& file) {
                return file == path ? ReadFaultAt(EIO, middle) : ReadFaultAt();
            });
        }
    }
    ~InsideDamage()
    {
        if (m_fault)
            setReadFault({});
    }
    InsideDamage(const InsideDamage&) = delete;
    InsideDamage& operator=(const InsideDamage&) = delete;

private:
    bool m_fault = false;
};

} // namespace fixtures
