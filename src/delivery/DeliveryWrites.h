#pragma once
// The files of a delivery export outside the album's own: every file the export writes (the photo and drawing
// copies, the PHOTO.XML body beside the disks, the DTD and the style sheet, PHOTO.XML, the index and transmittal
// files) is made whole or not at all, and a file that cannot be written or a source that cannot be read is named
// with the reason in the user's words: the medium is full, the file is a link to elsewhere, the file is not there,
// it may not be read, or what the system says. A test seam makes a chosen read or write fail with a chosen error number.
#include "common/Errors.h"
#include "common/PictureFileCheck.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;

namespace delivery {

using ::kSourceDeniedText;
using ::kSourceNotFoundText;

// Why a file could not be written is told by platform::writeFailureText (platform/SaveFile.h), the program's one
// account of a failed write.
// Why a source file could not be opened for reading (common/PictureFileCheck.h).
using ::ReadFailureReason;

// A file of the delivery that could not be written: the file and the reason. The export ends on it and leaves no
// disk folder behind.
class DeliveryWriteError : public AppError {
public:
    DeliveryWriteError(const QString& file, const QString& reason);
    const QString& file() const { return m_file; }
    const QString& reason() const { return m_reason; }

private:
    QString m_file;
    QString m_reason;
};

// Makes the file `target` (a native path) whole or not at all, `write` filling the new file. A DeliveryWriteError
// when it cannot.
void WriteDeliveryFile(const QString& target, const std::function<bool(QFile& newFile)>& write);
void WriteDeliveryFile(const QString& target, const QByteArray& bytes);
// Makes the folder `folder` (a native path) and every missing folder above it. The topmost folder this call made
// ("" when every one was there). A DeliveryWriteError naming the first folder that could not be made, with the reason
// (the medium full among them).
QString MakeDeliveryFolder(const QString& folder);
// Copies the small file `source` (a DTD or style sheet of the program folder) to `target`. An AppError (file not
// found) when the source cannot be read, a DeliveryWriteError when the target cannot be written.
void CopyDeliveryFile(const QString& source, const QString& target);

// ---- Test seam ------------------------------------------------------------------------------------------------

enum class DeliveryAccess { Read, Write };
// Answers 0, or the error number with which the reading or writing of `path` is to fail.
using DeliveryFault = std::function<int(const QString& path, DeliveryAccess access)>;
// Installs `fault` (an empty function removes it). Its answers for reads are those of the read seam of every
// picture reader (setReadFault): the data check and the prints see the same failure.
void setDeliveryFault(DeliveryFault fault);
// What the installed fault answers for `path` (0 without one). Asked once for every source the export opens
// (through the read seam, ReadFaultOf) and every file it writes, on the export's own thread, in the order the
// export comes to them; each write reaches the fault point "delivery.write" first.
int DeliveryFaultFor(const QString& path, DeliveryAccess access);

} // namespace delivery
