#pragma once
// Names the model gives to an album's files and keys, and short forms of the file-system layer for the album's
// stored paths (Windows albums: "\" separators, names whose case need not match the files on disk).
#include "common/FileFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

// Removes what a save of the album file `albumFile` killed in the middle left beside it: the marked temporary of the
// file written whole (".pictorum-<album file name>.<tag>", platform/SaveFile.h), a regular file, never a link or a
// folder. A file of any other name stays, whatever its shape ("<album file>.backup" is the user's). Run by the
// holder of the album only (its open and its saves), so that no live save's temporary is taken away. The number of
// files removed.
int SweepAlbumFileTemporaries(const QString& albumFile);

// The blackboard folder of an album: "Board" beside the photo folder `photoFolder` (a stored path, "\" accepted;
// any trailing separator), with "/" separators and no trailing one.
QString BoardFolder(const QString& photoFolder);
// The blackboard image of a photo: the folder "Board" beside the photo folder, file "P" + the seven characters
// after the first of the photo file name + ".BMP"; "" when the photo file name is no bare file name.
QString BoardImagePath(const QString& photoFolder, const QString& photoFileName);

// The largest number a key of a model list holds in its seven digits.
constexpr qint32 kMostModelKeyNumber = 9999999;
// The greatest of a model list's keys `keys`, which its next key follows (plain text comparison); "" for none.
QString GreatestModelKey(const QStringList& keys);
// The next key of a model list: `header` and seven digits. `counter` is 0 until the first call, which continues
// after the greatest of `keys` (GreatestModelKey); later calls count on without scanning for the greatest.
// A key for which `taken` answers true (one that an import put into the list meanwhile) is passed over. "" once the
// next number would pass kMostModelKeyNumber: the rows number an item by its key's seven digits, and no key of more
// would number it alone.
QString NextModelKey(const QString& header, qint32& counter, const QStringList& keys,
                     const std::function<bool(const QString&)>& taken = {});
// NextModelKey for a model list whose items' keys `keysOfItems` gives (asked for only where they are needed); once no
// number is left, refused with AppError(kErrNumbersUsedUp) and the text `refusal` makes of the greatest key.
QString NewModelKeyOrRefuse(const QString& header, qint32& counter, const std::function<QStringList()>& keysOfItems,
                            const std::function<bool(const QString&)>& taken,
                            const std::function<QString(const QString& greatest)>& refusal);
