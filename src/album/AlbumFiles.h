#pragma once
// File names of an album's files as the model uses them. Albums written on Windows store paths with "\" and
// file names whose case need not match the files on disk; these helpers find the files whatever their case.
#include <QString>
#include <QStringList>

#include <functional>

// The path of an existing file or folder that matches `path` when names are compared without regard to case
// ("\" read as a separator); `path` (with "/" separators) when nothing matches.
QString ResolvePathAnyCase(const QString& path);
// Whether a file matches `path` whatever its case.
bool FileExistsAnyCase(const QString& path);
// Deletes the file that matches `path` whatever its case; true when it is gone (also when there was none).
bool RemoveFileAnyCase(const QString& path);

// The blackboard image of a photo: the folder "Board" beside the photo folder, file "P" + the seven characters
// after the first of the photo file name + ".BMP".
QString BoardImagePath(const QString& photoFolder, const QString& photoFileName);

// The next key of a model list: `header` and seven digits. `counter` is 0 until the first call, which continues
// after the greatest of `keys` (plain text comparison); later calls count on without scanning for the greatest.
// A key for which `taken` answers true (one that an import put into the list meanwhile) is passed over.
QString NextModelKey(const QString& header, qint32& counter, const QStringList& keys,
                     const std::function<bool(const QString&)>& taken = {});
